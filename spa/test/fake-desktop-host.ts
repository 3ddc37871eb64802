import { vi } from 'vitest';
import type { DesktopUpdateInfo, QuorbleBridge, UpdaterEvent } from '../lib/desktop-bridge';

/**
 * A stand-in for the desktop host's bridge: only the facilities a test gives exist. `install`
 * puts it (and the host's marker) on the page's window; tests of code that takes the bridge as an
 * argument use the object directly.
 */

export function installDesktopHost(bridge: object): void {
  window.__QUORBLE_INTERNALS__ = {};
  window.__QUORBLE__ = bridge as QuorbleBridge;
}

export function removeDesktopHost(): void {
  delete window.__QUORBLE__;
  delete window.__QUORBLE_INTERNALS__;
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
  const bridge = {
    updater: { check, downloadAndInstall },
    app: { getVersion, getName: async () => 'Quorble' },
    process: { exit: vi.fn(), relaunch },
  } as unknown as QuorbleBridge;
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
