import { getStoredThemePreference, THEME_EVENT, THEME_KEY } from '@/lib/theme';
import { getHostBridge, isDesktopHost } from './bridge';
import { desktopInvoker } from './commands';

/**
 * Tells the desktop host the theme the page shows, now and on every change (in this page or
 * another): the host draws the window's first frame at the next start in it, and its native popups
 * (select lists) follow at once. Outside the host, or when the host refuses, nothing happens.
 */
export function followThemeInHost(): () => void {
  if (!isDesktopHost()) return () => undefined;
  const invoke = desktopInvoker(getHostBridge, () => 'no desktop host');
  const tell = () => void invoke('window_theme_set', { theme: getStoredThemePreference() ?? 'auto' }).catch(() => undefined);
  const onStorage = (event: StorageEvent) => {
    if (event.key === THEME_KEY || event.key === null) tell();
  };
  window.addEventListener(THEME_EVENT, tell);
  window.addEventListener('storage', onStorage);
  tell();
  return () => {
    window.removeEventListener(THEME_EVENT, tell);
    window.removeEventListener('storage', onStorage);
  };
}
