import { useSyncExternalStore } from 'react';
import { readItem, writeItem } from './storage';

export type ThemePreference = 'auto' | 'light' | 'dark';
export type ColorScheme = 'light' | 'dark';

export const THEME_KEY = '@quorble/theme-preference';
/** Raised on the page whenever a preference is applied, so every view re-reads it. */
export const THEME_EVENT = 'quorble-theme-preference';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function isThemePreference(value: unknown): value is ThemePreference {
  return value === 'auto' || value === 'light' || value === 'dark';
}

export function getStoredThemePreference(): ThemePreference | null {
  const stored = readItem(THEME_KEY);
  return isThemePreference(stored) ? stored : null;
}

export function setStoredThemePreference(preference: ThemePreference): void {
  writeItem(THEME_KEY, preference);
}

/** "light" and "dark" force a scheme; "auto" (or nothing) follows the system. */
export function resolveColorScheme(preference: ThemePreference | null, systemPrefersDark: boolean): ColorScheme {
  if (preference === 'light' || preference === 'dark') return preference;
  return systemPrefersDark ? 'dark' : 'light';
}

function systemDarkQuery(): MediaQueryList | null {
  try {
    return typeof matchMedia === 'function' ? matchMedia(DARK_QUERY) : null;
  } catch {
    return null;
  }
}

export function applyThemePreference(preference: ThemePreference): void {
  setStoredThemePreference(preference);
  if (typeof document !== 'undefined') {
    // Form controls and scrollbars follow `color-scheme`; "auto" leaves them to the system.
    const root = document.documentElement;
    if (preference === 'auto') root.style.removeProperty('color-scheme');
    else root.style.colorScheme = preference;
  }
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(THEME_EVENT));
}

export function getColorScheme(): ColorScheme {
  return resolveColorScheme(getStoredThemePreference(), systemDarkQuery()?.matches ?? false);
}

/** Calls `onChange` on this page's preference changes, other pages' storage changes and system scheme changes. */
export function subscribeColorScheme(onChange: () => void): () => void {
  if (typeof window === 'undefined') return () => undefined;
  const query = systemDarkQuery();
  window.addEventListener(THEME_EVENT, onChange);
  window.addEventListener('storage', onChange);
  query?.addEventListener('change', onChange);
  return () => {
    window.removeEventListener(THEME_EVENT, onChange);
    window.removeEventListener('storage', onChange);
    query?.removeEventListener('change', onChange);
  };
}

/** The scheme in effect, live. */
export function useColorScheme(): ColorScheme {
  return useSyncExternalStore(subscribeColorScheme, getColorScheme, () => 'light');
}
