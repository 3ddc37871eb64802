/**
 * This page's own presence: "online" while the user is active, "away" after 7 minutes without
 * activity or at once when the document is hidden. A heartbeat goes out only when the state
 * changes; the start counts as "online" without one (signing in made the user online).
 */

export const IDLE_AFTER_MS = 420_000;
export const IDLE_RESTART_MIN_MS = 5000;

export type PresenceState = 'online' | 'away';

export interface PresenceSignalsDeps {
  sendHeartbeat: (state: PresenceState) => Promise<unknown>;
  window?: Pick<Window, 'addEventListener' | 'removeEventListener'>;
  document?: Pick<Document, 'addEventListener' | 'removeEventListener' | 'visibilityState'>;
  now?: () => number;
}

const ACTIVITY = ['pointerdown', 'pointermove', 'keydown', 'scroll', 'touchstart', 'focus'] as const;

export function startPresenceSignals(deps: PresenceSignalsDeps): () => void {
  const win = deps.window ?? window;
  const doc = deps.document ?? document;
  const now = deps.now ?? Date.now;
  let state: PresenceState = 'online';
  let idleTimer: ReturnType<typeof setTimeout> | null = null;
  let idleStartedAt = -Infinity;

  const become = (next: PresenceState) => {
    if (next === state) return;
    state = next;
    deps.sendHeartbeat(next).catch(() => undefined);
  };
  const restartIdle = () => {
    if (now() - idleStartedAt < IDLE_RESTART_MIN_MS) return;
    idleStartedAt = now();
    if (idleTimer) clearTimeout(idleTimer);
    idleTimer = setTimeout(() => become('away'), IDLE_AFTER_MS);
  };
  const onActivity = () => {
    if (doc.visibilityState === 'hidden') return;
    become('online');
    restartIdle();
  };
  const onVisibility = () => {
    if (doc.visibilityState === 'hidden') become('away');
    else onActivity();
  };

  restartIdle();
  for (const name of ACTIVITY) win.addEventListener(name, onActivity, { passive: true, capture: true });
  doc.addEventListener('visibilitychange', onVisibility);
  return () => {
    if (idleTimer) clearTimeout(idleTimer);
    for (const name of ACTIVITY) win.removeEventListener(name, onActivity, { capture: true });
    doc.removeEventListener('visibilitychange', onVisibility);
  };
}
