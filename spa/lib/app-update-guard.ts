import { useEffect, useState } from 'react';

/**
 * Notices that a newer client was deployed while this page was open: the name of the page's main
 * script (content-hashed by the build) is compared with the one named by a fresh copy of the page.
 * A hidden page reloads itself at once; a visible one offers "Reload" and reloads when next hidden,
 * unless something holds a suppression (a draft being typed, a call).
 */

export const MAIN_SCRIPT_PATTERN = /index-[0-9a-f]+\.js/;
export const UPDATE_CHECK_INTERVAL_MS = 60_000;

const suppressions = new Set<string>();

/** While any key is held the page is never reloaded by itself ("composer-draft", "call", ...). */
export function setReloadSuppressed(key: string, on: boolean): void {
  if (on) suppressions.add(key);
  else suppressions.delete(key);
}

export function isReloadSuppressed(): boolean {
  return suppressions.size > 0;
}

/** The main script named by the page's script elements, or null (a development server has none). */
export function findMainScript(scripts: Iterable<{ src: string }>): string | null {
  for (const script of scripts) {
    const match = MAIN_SCRIPT_PATTERN.exec(script.src);
    if (match) return match[0];
  }
  return null;
}

export interface UpdateGuardDeps {
  running: string;
  fetchPage: (url: string) => Promise<{ ok: boolean; text: () => Promise<string> }>;
  isHidden: () => boolean;
  reload: () => void;
  onUpdateAvailable: () => void;
  now?: () => number;
}

export function createUpdateGuard(deps: UpdateGuardDeps) {
  let available = false;
  const now = deps.now ?? Date.now;

  const reloadIfUnseen = () => {
    if (available && deps.isHidden() && !isReloadSuppressed()) deps.reload();
  };

  async function check(): Promise<void> {
    if (available) return;
    try {
      const response = await deps.fetchPage(`/index.html?_v=${now()}`);
      if (!response.ok) return;
      const latest = MAIN_SCRIPT_PATTERN.exec(await response.text())?.[0];
      if (!latest || latest === deps.running) return;
    } catch {
      return; // Offline or the host is busy: the next check tries again.
    }
    available = true;
    if (deps.isHidden() && !isReloadSuppressed()) deps.reload();
    else deps.onUpdateAvailable();
  }

  /** The page was hidden or shown again. */
  function onVisibilityChange(): void {
    if (deps.isHidden()) reloadIfUnseen();
    else void check();
  }

  return { check, onVisibilityChange, isAvailable: () => available };
}

/** Runs the guard for the page's life; yields whether the "new version" banner should show. */
export function useAppUpdateGuard(): boolean {
  const [available, setAvailable] = useState(false);
  useEffect(() => {
    const running = findMainScript(document.scripts);
    if (!running) return;
    const guard = createUpdateGuard({
      running,
      fetchPage: (url) => fetch(url, { cache: 'no-store' }),
      isHidden: () => document.visibilityState === 'hidden',
      reload: () => window.location.reload(),
      onUpdateAvailable: () => setAvailable(true),
    });
    void guard.check();
    const timer = setInterval(() => void guard.check(), UPDATE_CHECK_INTERVAL_MS);
    const onVisibility = () => guard.onVisibilityChange();
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, []);
  return available;
}
