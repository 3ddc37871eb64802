import type { HostEvent, QuorbleBridge } from '../lib/desktop-bridge';

/**
 * A bridge that answers desktop commands from a table of handlers and records every call; host
 * events are sent with `emit`. A command without a handler is refused the way the host refuses an
 * unknown command: with a plain string.
 */
export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeHostCommands {
  bridge: QuorbleBridge;
  calls: Array<{ name: string; args: Record<string, unknown> }>;
  callsOf(name: string): Array<Record<string, unknown>>;
  /** How many times each event name was subscribed to. */
  listens: string[];
  emit<T>(event: string, payload: T): void;
}

export function fakeHostCommands(handlers: Record<string, CommandHandler>): FakeHostCommands {
  const calls: FakeHostCommands['calls'] = [];
  const listens: string[] = [];
  const listeners = new Map<string, Array<(e: HostEvent<unknown>) => void>>();
  const bridge = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      calls.push({ name, args });
      const handler = handlers[name];
      if (!handler) throw `command ${name} not found`;
      return handler(args);
    },
    listen: async (event: string, handler: (e: HostEvent<unknown>) => void) => {
      listens.push(event);
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return () => undefined;
    },
  } as unknown as QuorbleBridge;
  return {
    bridge,
    calls,
    callsOf: (name) => calls.filter((call) => call.name === name).map((call) => call.args),
    listens,
    emit: (event, payload) => {
      for (const handler of listeners.get(event) ?? []) handler({ event, payload });
    },
  };
}

export function installHost(bridge: QuorbleBridge | object): void {
  window.__QUORBLE_INTERNALS__ = {};
  window.__QUORBLE__ = bridge as QuorbleBridge;
}

export function uninstallHost(): void {
  delete window.__QUORBLE__;
  delete window.__QUORBLE_INTERNALS__;
}

export function defer<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise callback run. */
export async function flush(times = 5): Promise<void> {
  for (let i = 0; i < times; i += 1) await Promise.resolve();
}
