/**
 * The one registry through which global events reach the features that own them. Each feature
 * subscribes handlers for its event types when it is built (chat, notifications, presence now;
 * wiki, task boards and calls later). A type may have several handlers (two stores following
 * "call_ended"), called in the order they subscribed; an event of a type nobody handles yet is
 * logged and dropped.
 *
 * Dispatch isolates handlers: one that throws is logged and the others, and the stream with the
 * next event, go on, so a single bad event or handler can never stop the rest.
 */

/** One parsed event: a JSON object from the stream. */
export type GlobalEvent = Record<string, unknown>;
/** A handler may start asynchronous work; its rejection is logged like a throw. */
export type GlobalEventHandler = (event: GlobalEvent) => void | Promise<unknown>;

/** What happened to one event; the stream itself only logs. */
export type DispatchOutcome = 'keep-alive' | 'handled' | 'unhandled' | 'failed' | 'invalid';

export interface GlobalEventRegistry {
  /**
   * Adds a handler of `type` beside the others; the result unsubscribes exactly this one. The same
   * function subscribed twice for a type is held once (a feature that subscribes again, after a hot
   * reload or in a test, must not see its events twice).
   */
  register(type: string, handler: GlobalEventHandler): () => void;
  dispatch(event: unknown): DispatchOutcome;
  has(type: string): boolean;
}

export interface RegistryLog {
  warn(message: string, detail?: unknown): void;
  error(message: string, detail?: unknown): void;
}

export function createGlobalEventRegistry(log: RegistryLog = console): GlobalEventRegistry {
  const handlers = new Map<string, Set<GlobalEventHandler>>();

  const failed = (type: string, error: unknown) => log.error(`[global-events] handling "${type}" failed`, error);

  return {
    register(type, handler) {
      let forType = handlers.get(type);
      if (!forType) handlers.set(type, (forType = new Set()));
      forType.add(handler);
      return () => {
        const current = handlers.get(type);
        if (!current?.delete(handler)) return;
        if (current.size === 0) handlers.delete(type);
      };
    },

    has(type) {
      return handlers.has(type);
    },

    dispatch(event) {
      if (typeof event !== 'object' || event === null || Array.isArray(event)) return 'invalid';
      const record = event as GlobalEvent;
      if (typeof record.type !== 'string') return 'ts' in record ? 'keep-alive' : 'invalid';
      const type = record.type;
      const forType = handlers.get(type);
      if (!forType) {
        log.warn(`[global-events] no handler for "${type}", ignored`);
        return 'unhandled';
      }
      let outcome: DispatchOutcome = 'handled';
      // A copy: a handler that unsubscribes (itself or another) does not change this dispatch.
      for (const handler of [...forType]) {
        try {
          const result = handler(record);
          if (result instanceof Promise) result.catch((error: unknown) => failed(type, error));
        } catch (error) {
          failed(type, error);
          outcome = 'failed';
        }
      }
      return outcome;
    },
  };
}

/** The client's registry. */
export const globalEvents: GlobalEventRegistry = createGlobalEventRegistry();
