import { vi } from 'vitest';
import type { DesktopUpdateInfo, HostEvent, QuorbleBridge, UpdaterEvent } from '@/host/bridge';
import type { CommandArgs, DesktopCommandName, HostEvents } from '@/host/commands';

/**
 * The one stand-in for the desktop host in client tests. `fakeHost` builds a bridge that answers
 * desktop commands from a table of handlers, records every call, and sends host events with `emit`;
 * other facilities (window, updater, app, process, tray, notification) are only there when a test
 * gives them. `installHost` puts a bridge (and the host's marker) on the page's window.
 */

/** A handler gets the command's typed arguments; it may answer anything, to test odd answers. */
export type CommandHandlers = {
  [K in DesktopCommandName]?: (args: CommandArgs<K> extends void ? Record<string, never> : CommandArgs<K>) => unknown;
};

export interface FakeHost {
  bridge: QuorbleBridge;
  calls: Array<{ name: string; args: Record<string, unknown> }>;
  callsOf<K extends DesktopCommandName>(name: K): Array<CommandArgs<K> extends void ? Record<string, never> : CommandArgs<K>>;
  /** The event names subscribed to, once per subscription. */
  listens: string[];
  emit<E extends keyof HostEvents>(event: E, payload: HostEvents[E]): void;
}

/**
 * A command without a handler is refused the way the host refuses an unknown command: with a plain
 * string. `facilities` are merged into the bridge as they are.
 */
export function fakeHost(handlers: CommandHandlers = {}, facilities: Partial<Record<keyof QuorbleBridge, unknown>> = {}): FakeHost {
  const calls: FakeHost['calls'] = [];
  const listens: string[] = [];
  const listeners = new Map<string, Array<(e: HostEvent<unknown>) => void>>();
  const bridge = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      calls.push({ name, args });
      const handler = handlers[name as DesktopCommandName] as ((args: Record<string, unknown>) => unknown) | undefined;
      if (!handler) throw `command ${name} not found`;
      return handler(args);
    },
    listen: async (event: string, handler: (e: HostEvent<unknown>) => void) => {
      listens.push(event);
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return () => undefined;
    },
    ...facilities,
  } as unknown as QuorbleBridge;
  return {
    bridge,
    calls,
    callsOf: (name) => calls.filter((call) => call.name === name).map((call) => call.args) as never,
    listens,
    emit: (event, payload) => {
      for (const handler of listeners.get(event) ?? []) handler({ event, payload });
    },
  };
}

/** Makes the page look like the desktop host's: the marker, and `bridge` (which may be partial). */
export function installHost(bridge: QuorbleBridge | object): void {
  window.__QUORBLE_INTERNALS__ = {};
  window.__QUORBLE__ = bridge as QuorbleBridge;
}

export function uninstallHost(): void {
  delete window.__QUORBLE__;
  delete window.__QUORBLE_INTERNALS__;
}

/**
 * The update facility, the version and the relaunch. The download waits until the test calls
 * `finishDownload` or `failDownload`, after sending whatever events it likes through `emit`.
 */
export function fakeUpdateHost(found: DesktopUpdateInfo | null = null, version = '1.3.3') {
  let onEvent: ((e: UpdaterEvent) => void) | undefined;
  let download: Deferred<void> | undefined;
  const check = vi.fn<() => Promise<DesktopUpdateInfo | null>>(async () => found);
  const downloadAndInstall = vi.fn((handler: (e: UpdaterEvent) => void) => {
    onEvent = handler;
    download = deferred<void>();
    return download.promise;
  });
  const getVersion = vi.fn(async (): Promise<string> => version);
  const relaunch = vi.fn(async () => undefined);
  const { bridge } = fakeHost(
    {},
    {
      updater: { check, downloadAndInstall },
      app: { getVersion, getName: async () => 'Quorble' },
      process: { exit: vi.fn(), relaunch },
    },
  );
  return {
    bridge,
    check,
    downloadAndInstall,
    getVersion,
    relaunch,
    emit: (e: UpdaterEvent) => onEvent?.(e),
    finishDownload: () => download?.resolve(),
    failDownload: (reason: unknown) => download?.reject(reason),
  };
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

export function deferred<T>(): Deferred<T> {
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
