/**
 * The one registry through which global events reach the features that own them. Each feature
 * registers a handler for its event types when it is built (chat, notifications, presence now;
 * wiki, task boards and calls later); an event of a type nobody handles yet is logged and dropped.
 *
 * Dispatch isolates handlers: one that throws is logged and the stream goes on with the next
 * event, so a single bad event can never stop the ones after it.
 */

/** One parsed event: a JSON object from the stream. */
export type GlobalEvent = Record<string, unknown>;
/** A handler may start asynchronous work; its rejection is logged like a throw. */
export type GlobalEventHandler = (event: GlobalEvent) => void | Promise<unknown>;

/** What happened to one event; the stream itself only logs. */
export type DispatchOutcome = 'keep-alive' | 'handled' | 'unhandled' | 'failed' | 'invalid';

export interface GlobalEventRegistry {
  /** Registers the handler of `type`; the result removes exactly that registration. */
  register(type: string, handler: GlobalEventHandler): () => void;
  dispatch(event: unknown): DispatchOutcome;
  has(type: string): boolean;
}

export interface RegistryLog {
  warn(message: string, detail?: unknown): void;
  error(message: string, detail?: unknown): void;
}

export function createGlobalEventRegistry(log: RegistryLog = console): GlobalEventRegistry {
  const handlers = new Map<string, GlobalEventHandler>();
  return {
    register(type, handler) {
      // A later registration replaces an earlier one: a feature that re-registers (hot reload,
      // a test) must not see its events twice.
      handlers.set(type, handler);
      return () => {
        if (handlers.get(type) === handler) handlers.delete(type);
      };
    },

    has(type) {
      return handlers.has(type);
    },

    dispatch(event) {
      if (typeof event !== 'object' || event === null || Array.isArray(event)) return 'invalid';
      const record = event as GlobalEvent;
      if (typeof record.type !== 'string') return 'ts' in record ? 'keep-alive' : 'invalid';
      const handler = handlers.get(record.type);
      if (!handler) {
        log.warn(`[global-events] no handler for "${record.type}", ignored`);
        return 'unhandled';
      }
      try {
        const result = handler(record);
        if (result instanceof Promise) {
          result.catch((error: unknown) => log.error(`[global-events] handling "${record.type}" failed`, error));
        }
        return 'handled';
      } catch (error) {
        log.error(`[global-events] handling "${record.type}" failed`, error);
        return 'failed';
      }
    },
  };
}

/** The client's registry. */
export const globalEvents: GlobalEventRegistry = createGlobalEventRegistry();
