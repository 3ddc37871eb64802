import { afterEach, describe, expect, it, vi } from 'vitest';
import { getDesktopTotalRamGb, getHostBridge, isDesktopHost, isLocalLlmSupported, type QuorbleBridge } from './bridge';

const bridge = { app: { getVersion: async () => '1.0.0' } } as unknown as QuorbleBridge;

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('host detection', () => {
  it('no window at all: not the host, no bridge', () => {
    expect(typeof window).toBe('undefined');
    expect(isDesktopHost()).toBe(false);
    expect(getHostBridge()).toBeUndefined();
  });

  it.each([
    ['a plain page', {}, false, undefined],
    ['a bridge without the marker', { __QUORBLE__: bridge }, false, undefined],
    ['the marker whose value is undefined', { __QUORBLE_INTERNALS__: undefined }, true, undefined],
    ['the marker whose value is false', { __QUORBLE_INTERNALS__: false }, true, undefined],
    ['marker and bridge', { __QUORBLE_INTERNALS__: {}, __QUORBLE__: bridge }, true, bridge],
    ['marker and a bridge that is no object', { __QUORBLE_INTERNALS__: {}, __QUORBLE__: 'x' }, true, undefined],
  ])('%s', (_, win, desktop, expected) => {
    vi.stubGlobal('window', win);
    expect(isDesktopHost()).toBe(desktop);
    expect(getHostBridge()).toBe(expected);
  });

  it('a window that throws on inspection is not the host, and nothing throws', () => {
    const hostile = new Proxy(
      {},
      {
        has() {
          throw new Error('denied');
        },
        get() {
          throw new Error('denied');
        },
      },
    );
    vi.stubGlobal('window', hostile);
    expect(isDesktopHost()).toBe(false);
    expect(getHostBridge()).toBeUndefined();
  });

  it('a bridge getter that throws yields no bridge', () => {
    const win = { __QUORBLE_INTERNALS__: {} };
    Object.defineProperty(win, '__QUORBLE__', {
      get() {
        throw new Error('gone');
      },
    });
    vi.stubGlobal('window', win);
    expect(isDesktopHost()).toBe(true);
    expect(getHostBridge()).toBeUndefined();
  });
});

describe('getDesktopTotalRamGb', () => {
  function hostAnswering(answer: () => Promise<unknown>) {
    const invoke = vi.fn(answer);
    vi.stubGlobal('window', { __QUORBLE_INTERNALS__: {}, __QUORBLE__: { invoke } });
    return invoke;
  }

  it.each([
    ['one byte under 16 GiB', 17179869183, 15],
    ['exactly 8 GiB', 8 * 1024 ** 3, 8],
    ['zero', 0, null],
    ['negative', -1, null],
    ['no result', undefined, null],
    ['not a number', '17179869184', null],
  ])('%s → %s', async (_, bytes, expected) => {
    const invoke = hostAnswering(async () => bytes);
    expect(await getDesktopTotalRamGb()).toBe(expected);
    expect(invoke).toHaveBeenCalledWith('system_total_ram');
  });

  it('a failing command yields null', async () => {
    hostAnswering(() => Promise.reject('system_total_ram: unavailable'));
    expect(await getDesktopTotalRamGb()).toBeNull();
  });

  it('a bridge without the marker is a browser: null without sending anything', async () => {
    const invoke = vi.fn(async () => 17179869184);
    vi.stubGlobal('window', { __QUORBLE__: { invoke } });
    expect(isLocalLlmSupported()).toBe(false);
    expect(await getDesktopTotalRamGb()).toBeNull();
    expect(invoke).not.toHaveBeenCalled();
  });

  it('the host without a command-call function yields null', async () => {
    vi.stubGlobal('window', { __QUORBLE_INTERNALS__: {}, __QUORBLE__: {} });
    expect(isLocalLlmSupported()).toBe(true);
    expect(await getDesktopTotalRamGb()).toBeNull();
  });
});
