// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyThemePreference,
  getColorScheme,
  getStoredThemePreference,
  resolveColorScheme,
  subscribeColorScheme,
  THEME_EVENT,
  THEME_KEY,
} from './theme';

/** A system colour scheme the test can switch. */
function fakeSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  vi.stubGlobal('matchMedia', () => query);
  return (nowDark: boolean) => {
    dark = nowDark;
    for (const listener of listeners) listener();
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

describe('theme', () => {
  it.each([
    ['light', false, 'light'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['auto', true, 'dark'],
    ['auto', false, 'light'],
    [null, true, 'dark'],
  ] as const)('preference %s with a dark system %s → %s', (preference, systemDark, scheme) => {
    expect(resolveColorScheme(preference, systemDark)).toBe(scheme);
  });

  it('applying stores the preference, raises the page event and forces or frees the document scheme', () => {
    const raised = vi.fn();
    window.addEventListener(THEME_EVENT, raised);
    applyThemePreference('dark');
    expect(localStorage.getItem(THEME_KEY)).toBe('dark');
    expect(document.documentElement.style.colorScheme).toBe('dark');
    applyThemePreference('auto');
    expect(document.documentElement.style.colorScheme).toBe('');
    expect(raised).toHaveBeenCalledTimes(2);
  });

  it('a stored value outside the allowed set counts as none', () => {
    localStorage.setItem(THEME_KEY, 'sepia');
    expect(getStoredThemePreference()).toBeNull();
  });

  it('with "auto", a switch of the system to dark changes the scheme without a reload', () => {
    const setSystemDark = fakeSystemScheme(false);
    applyThemePreference('auto');
    const changed = vi.fn();
    const stop = subscribeColorScheme(changed);
    expect(getColorScheme()).toBe('light');
    setSystemDark(true);
    expect(changed).toHaveBeenCalled();
    expect(getColorScheme()).toBe('dark');
    stop();
  });
});
