// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { applyThemePreference, getStoredThemePreference } from '@/lib/theme';
import { fakeHost, installHost, uninstallHost } from '@/test/fake-host';
import { followThemeInHost } from './window-theme';

let stop: () => void = () => undefined;
afterEach(() => {
  stop();
  uninstallHost();
  localStorage.clear();
});

describe('the theme in the desktop host', () => {
  it('the stored theme at start and every one applied later reach the host', async () => {
    localStorage.setItem('@quorble/theme-preference', 'dark');
    const host = fakeHost({ window_theme_set: () => null });
    installHost(host.bridge);
    stop = followThemeInHost();
    applyThemePreference('light');
    applyThemePreference('auto');
    await Promise.resolve();
    expect(host.callsOf('window_theme_set')).toEqual([{ theme: 'dark' }, { theme: 'light' }, { theme: 'auto' }]);
  });

  it('a host that refuses leaves the page in the chosen theme', async () => {
    installHost(fakeHost({ window_theme_set: () => Promise.reject('cannot store window theme: /x') }).bridge);
    stop = followThemeInHost();
    applyThemePreference('dark');
    await Promise.resolve();
    expect(getStoredThemePreference()).toBe('dark');
  });

  it('in a browser nothing is sent', () => {
    stop = followThemeInHost();
    expect(() => applyThemePreference('dark')).not.toThrow();
  });
});
