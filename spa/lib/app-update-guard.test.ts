import { afterEach, describe, expect, it, vi } from 'vitest';
import { createUpdateGuard, findMainScript, setReloadSuppressed } from './app-update-guard';

afterEach(() => {
  setReloadSuppressed('composer-draft', false);
});

const page = (script: string) => `<html><head><script type="module" src="/assets/${script}"></script></head></html>`;

function setup(answer: () => Promise<{ ok: boolean; text: () => Promise<string> }>, hidden = false) {
  const state = { hidden };
  const deps = {
    running: 'index-aaaa1111.js',
    fetchPage: vi.fn(answer),
    isHidden: () => state.hidden,
    reload: vi.fn(),
    onUpdateAvailable: vi.fn(),
    now: () => 1234,
  };
  return { guard: createUpdateGuard(deps), deps, state };
}

const serving = (script: string) => async () => ({ ok: true, text: async () => page(script) });

describe('page version guard', () => {
  it('finds the running main script among the page scripts', () => {
    expect(findMainScript([{ src: 'quorble://app/assets/vendor-1.js' }, { src: 'quorble://app/assets/index-0f3a.js' }])).toBe('index-0f3a.js');
    expect(findMainScript([{ src: 'http://127.0.0.1:5173/main.tsx' }])).toBeNull();
  });

  it('the same script: nothing happens; the fresh copy bypasses caches by a time query', async () => {
    const { guard, deps } = setup(serving('index-aaaa1111.js'));
    await guard.check();
    expect(deps.fetchPage).toHaveBeenCalledWith('/index.html?_v=1234');
    expect(deps.onUpdateAvailable).not.toHaveBeenCalled();
    expect(deps.reload).not.toHaveBeenCalled();
  });

  it('a newer script while visible shows the banner, and reloads once the page is hidden', async () => {
    const { guard, deps, state } = setup(serving('index-bbbb2222.js'));
    await guard.check();
    expect(deps.onUpdateAvailable).toHaveBeenCalledTimes(1);
    expect(deps.reload).not.toHaveBeenCalled();
    state.hidden = true;
    guard.onVisibilityChange();
    expect(deps.reload).toHaveBeenCalledTimes(1);
  });

  it('a newer script while hidden reloads at once', async () => {
    const { guard, deps } = setup(serving('index-bbbb2222.js'), true);
    await guard.check();
    expect(deps.reload).toHaveBeenCalledTimes(1);
    expect(deps.onUpdateAvailable).not.toHaveBeenCalled();
  });

  it('a draft in the composer holds the reload back until it is released', async () => {
    setReloadSuppressed('composer-draft', true);
    const { guard, deps } = setup(serving('index-bbbb2222.js'), true);
    await guard.check();
    guard.onVisibilityChange();
    expect(deps.reload).not.toHaveBeenCalled();
    expect(deps.onUpdateAvailable).toHaveBeenCalledTimes(1);
    setReloadSuppressed('composer-draft', false);
    guard.onVisibilityChange();
    expect(deps.reload).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a failing fetch', () => Promise.reject(new TypeError('offline'))],
    ['an error status', async () => ({ ok: false, text: async () => page('index-bbbb2222.js') })],
    ['a page without a main script', async () => ({ ok: true, text: async () => '<html></html>' })],
  ])('%s is ignored', async (_, answer) => {
    const { guard, deps } = setup(answer);
    await expect(guard.check()).resolves.toBeUndefined();
    expect(guard.isAvailable()).toBe(false);
    expect(deps.onUpdateAvailable).not.toHaveBeenCalled();
  });
});
