// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { createDesktopUpdateStore } from './store';
import { fakeUpdateHost, installHost, uninstallHost } from '@/test/fake-host';
import type { UpdaterEvent } from '@/host/bridge';
import {
  BANNER_INSTALL_FAILED_LOG,
  createDesktopUpdateFlow,
  FIRST_UPDATE_CHECK_DELAY_MS,
  UPDATE_CHECK_INTERVAL_MS,
  UPDATE_FAILED_LOG,
  useDesktopAutoUpdate,
} from './flow';

const UPDATE = { version: '2.0.0', body: '  Faster start-up.\n', date: '2025-06-01T00:00:00Z' };
const SIGNATURE_FAILURE = 'signature verification failed: signature does not match the package';

// Lets every pending promise callback run.
const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function setup(found: typeof UPDATE | null = UPDATE, version?: string) {
  const host = fakeUpdateHost(found, version);
  const store = createDesktopUpdateStore();
  const log = vi.fn();
  const flow = createDesktopUpdateFlow({ store, getBridge: () => host.bridge, log });
  return { host, store, log, flow, state: () => store.getState() };
}

describe('checkForDesktopUpdate', () => {
  it('outside the desktop host does nothing', async () => {
    const store = createDesktopUpdateStore();
    const flow = createDesktopUpdateFlow({ store, getBridge: () => undefined });
    await flow.check();
    await flow.installPending();
    expect(store.getState().mode).toBe('hidden');
  });

  it('silent, nothing found: nothing changes on screen', async () => {
    const { flow, host, state } = setup(null);
    const before = { ...state() };
    await flow.check({ silent: true });
    expect(host.check).toHaveBeenCalledTimes(1);
    expect(host.getVersion).not.toHaveBeenCalled();
    expect(state()).toStrictEqual(before);
  });

  it('silent, update found: "downloading" at once without a question, then installs and relaunches', async () => {
    const { flow, host, state } = setup();
    const run = flow.check({ silent: true });
    await settle();
    expect(state()).toMatchObject({ mode: 'downloading', version: '2.0.0', progress: 0 });
    expect(state().resolver).toBeNull();
    expect(flow.pending()).toEqual(UPDATE);
    host.emit({ kind: 'Finished' });
    host.finishDownload();
    await run;
    expect(host.relaunch).toHaveBeenCalledTimes(1);
    expect(state().progress).toBe(1);
    expect(flow.pending()).toBeNull();
    expect(flow.isBusy()).toBe(false);
  });

  it.each([
    ['the host version', '1.3.3', '1.3.3'],
    ['an empty version when it cannot be read', 'app.version not allowed', ''],
  ])('manual, nothing found: "up to date" with %s', async (_, version, shown) => {
    const { flow, host, store, state } = setup(null, version);
    if (shown === '') host.getVersion.mockRejectedValueOnce(version);
    store.getState().showBanner('1.9.0');
    await flow.check();
    expect(state()).toMatchObject({ mode: 'uptodate', version: shown, bannerVisible: false });
    expect(flow.pending()).toBeNull();
  });

  it('manual, update found: asks with trimmed notes; "Update now" installs and relaunches', async () => {
    const { flow, host, state } = setup();
    const run = flow.check();
    await settle();
    expect(state()).toMatchObject({ mode: 'available', version: '2.0.0', notes: 'Faster start-up.' });
    expect(host.downloadAndInstall).not.toHaveBeenCalled();
    state().accept();
    await settle();
    expect(state().mode).toBe('downloading');
    host.finishDownload();
    await run;
    expect(host.relaunch).toHaveBeenCalledTimes(1);
    expect(flow.pending()).toBeNull();
    expect(state().bannerVisible).toBe(false);
  });

  it('manual, update found, "Later": nothing is downloaded and the banner keeps the offer', async () => {
    const { flow, host, state } = setup({ ...UPDATE, body: undefined as unknown as string });
    const run = flow.check();
    await settle();
    expect(state().notes).toBe('');
    state().decline();
    await run;
    expect(host.downloadAndInstall).not.toHaveBeenCalled();
    expect(state()).toMatchObject({ mode: 'hidden', bannerVisible: true, bannerVersion: '2.0.0' });
    expect(flow.pending()).toEqual({ ...UPDATE, body: undefined });
  });

  it.each<[string, UpdaterEvent[], number[]]>([
    ['"Started" without a length stays at 0 until "Finished"', [{ kind: 'Started' }, { kind: 'Progress', chunkLength: 500 }, { kind: 'Finished' }], [0, 0, 1]],
    ['"Started" with a length follows the chunks', [{ kind: 'Started', contentLength: 1000 }, { kind: 'Progress', chunkLength: 250 }, { kind: 'Progress', chunkLength: 500 }, { kind: 'Finished' }], [0, 0.25, 0.75, 1]],
    ['more bytes than announced stay at 100 %', [{ kind: 'Started', contentLength: 100 }, { kind: 'Progress', chunkLength: 150 }], [0, 1]],
    ['a chunk without a length counts as none', [{ kind: 'Started', contentLength: 100 }, { kind: 'Progress' } as UpdaterEvent, { kind: 'Progress', chunkLength: 10 }], [0, 0, 0.1]],
  ])('progress: %s', async (_, events, expected) => {
    const { flow, host, state } = setup();
    const run = flow.check({ silent: true });
    await settle();
    const seen = events.map((e) => {
      host.emit(e);
      return state().progress;
    });
    expect(seen).toEqual(expected);
    host.finishDownload();
    await run;
  });

  it.each([
    ['a manual check failing', false, 'check', 'offline', 'error'],
    ['a silent check failing before downloading', true, 'check', 'offline', 'hidden'],
    ['a silent check failing while downloading', true, 'download', SIGNATURE_FAILURE, 'error'],
    ['a manual check failing while downloading', false, 'download', SIGNATURE_FAILURE, 'error'],
  ] as const)('%s: logged, mode %s', async (_, silent, where, failure, mode) => {
    const { flow, host, log, state } = setup();
    if (where === 'check') host.check.mockRejectedValueOnce(failure);
    const run = flow.check({ silent });
    await settle();
    if (!silent && where === 'download') {
      state().accept();
      await settle();
    }
    host.failDownload(failure);
    await run;
    expect(log).toHaveBeenCalledWith(UPDATE_FAILED_LOG, failure);
    expect(state().mode).toBe(mode);
    if (mode === 'error') expect(state().errorMsg).toBe(failure);
    expect(host.relaunch).not.toHaveBeenCalled();
    expect(flow.isBusy()).toBe(false);
  });

  it('an error object shows its message', async () => {
    const { flow, host, state } = setup();
    host.check.mockRejectedValueOnce(new Error('timed out'));
    await flow.check();
    expect(state()).toMatchObject({ mode: 'error', errorMsg: 'timed out' });
  });

  it('a host without the update facility fails readably', async () => {
    const { host, store } = setup();
    const bridge = { ...host.bridge, updater: undefined } as unknown as typeof host.bridge;
    const flow = createDesktopUpdateFlow({ store, getBridge: () => bridge, log: vi.fn() });
    await flow.check();
    expect(store.getState()).toMatchObject({ mode: 'error', errorMsg: 'the update facility is not available' });
  });

  it('a second check while one runs returns without effect', async () => {
    const { flow, host, state } = setup();
    const first = flow.check();
    await settle();
    expect(flow.isBusy()).toBe(true);
    await flow.check({ silent: true });
    await flow.check();
    expect(host.check).toHaveBeenCalledTimes(1);
    expect(state().mode).toBe('available');
    state().decline();
    await first;
    expect(flow.isBusy()).toBe(false);
  });
});

describe('installPendingDesktopUpdate', () => {
  async function withPendingUpdate() {
    const ctx = setup();
    const run = ctx.flow.check();
    await settle();
    ctx.state().decline();
    await run;
    return ctx;
  }

  it('with nothing pending runs a full, non-silent check', async () => {
    const { flow, host, state } = setup(null);
    await flow.installPending();
    expect(host.check).toHaveBeenCalledTimes(1);
    expect(state()).toMatchObject({ mode: 'uptodate', version: '1.3.3' });
  });

  it('declined again: the banner comes back with the pending version', async () => {
    const { flow, host, state } = await withPendingUpdate();
    const run = flow.installPending();
    await settle();
    expect(state()).toMatchObject({ mode: 'available', version: '2.0.0', bannerVisible: false });
    state().dismiss();
    await run;
    expect(state()).toMatchObject({ bannerVisible: true, bannerVersion: '2.0.0' });
    expect(host.check).toHaveBeenCalledTimes(1);
    expect(flow.pending()?.version).toBe('2.0.0');
  });

  it('accepted: installs the pending update without checking again', async () => {
    const { flow, host, state } = await withPendingUpdate();
    const run = flow.installPending();
    await settle();
    state().accept();
    await settle();
    host.finishDownload();
    await run;
    expect(host.check).toHaveBeenCalledTimes(1);
    expect(host.relaunch).toHaveBeenCalledTimes(1);
    expect(flow.pending()).toBeNull();
    expect(state().bannerVisible).toBe(false);
  });

  it('a failed installation is shown, logged, and keeps the update on the banner', async () => {
    const { flow, host, log, state } = await withPendingUpdate();
    const run = flow.installPending();
    await settle();
    state().accept();
    await settle();
    host.failDownload(SIGNATURE_FAILURE);
    await run;
    expect(log).toHaveBeenCalledWith(BANNER_INSTALL_FAILED_LOG, SIGNATURE_FAILURE);
    expect(state()).toMatchObject({ mode: 'error', errorMsg: SIGNATURE_FAILURE, bannerVisible: true, bannerVersion: '2.0.0' });
    expect(flow.pending()?.version).toBe('2.0.0');
    expect(flow.isBusy()).toBe(false);
  });

  it('while a check runs it does nothing, not even hide the banner', async () => {
    const { flow, host, store, state } = setup(null);
    store.getState().showBanner('2.0.0');
    let answer!: (v: null) => void;
    host.check.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const running = flow.check({ silent: true });
    await flow.installPending();
    expect(state().bannerVisible).toBe(true);
    expect(host.check).toHaveBeenCalledTimes(1);
    answer(null);
    await running;
  });
});

describe('useDesktopAutoUpdate', () => {
  let root: Root | undefined;

  beforeAll(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  });

  afterEach(() => {
    act(() => root?.unmount());
    root = undefined;
    uninstallHost();
    vi.useRealTimers();
  });

  function Schedule() {
    useDesktopAutoUpdate();
    return null;
  }

  function mount() {
    vi.useFakeTimers();
    root = createRoot(document.createElement('div'));
    act(() => root!.render(<Schedule />));
  }

  it('checks silently 4000 ms after mounting, then every 30 minutes, until unmounted', async () => {
    const host = fakeUpdateHost(null);
    installHost(host.bridge);
    mount();
    await vi.advanceTimersByTimeAsync(FIRST_UPDATE_CHECK_DELAY_MS - 1);
    expect(host.check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(host.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS - 1);
    expect(host.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.check).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(host.check).toHaveBeenCalledTimes(3);
    expect(host.getVersion).not.toHaveBeenCalled();

    act(() => root!.unmount());
    root = undefined;
    await vi.advanceTimersByTimeAsync(3 * UPDATE_CHECK_INTERVAL_MS);
    expect(host.check).toHaveBeenCalledTimes(3);
  });

  it('unmounted before the first check: no check ever runs', async () => {
    const host = fakeUpdateHost(null);
    installHost(host.bridge);
    mount();
    act(() => root!.unmount());
    root = undefined;
    await vi.advanceTimersByTimeAsync(FIRST_UPDATE_CHECK_DELAY_MS + UPDATE_CHECK_INTERVAL_MS);
    expect(host.check).not.toHaveBeenCalled();
  });

  it('in a browser schedules nothing', async () => {
    const host = fakeUpdateHost(null);
    window.__QUORBLE__ = host.bridge;
    mount();
    await vi.advanceTimersByTimeAsync(FIRST_UPDATE_CHECK_DELAY_MS + UPDATE_CHECK_INTERVAL_MS);
    expect(host.check).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
  });
});
