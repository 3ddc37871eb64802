/**
 * System notifications raised by the page, and the unread badge that follows the notification
 * store's counter. Notifications appear only while the window is not in front.
 */
import { getCurrentHostWindow, getHostBridge } from './bridge';
import { applyUnreadCount, createCountApplier } from './unread-badge';

export interface CountSource {
  get(): number;
  /** Calls the listener with every new count; the result unsubscribes. */
  subscribe(listener: (count: number) => void): () => void;
}

type PageNotification = typeof globalThis.Notification;
const pageNotification = (): PageNotification | undefined =>
  typeof globalThis.Notification === 'function' ? globalThis.Notification : undefined;

let permissionRequested = false;

/** Asks for the page's notification permission at most once per page; yields whether it is granted. */
export async function ensurePagePermission(): Promise<boolean> {
  const facility = pageNotification();
  if (!facility) return false;
  if (facility.permission === 'granted') return true;
  if (facility.permission === 'denied') return false;
  if (permissionRequested) return (facility.permission as string) === 'granted';
  permissionRequested = true;
  try {
    return (await facility.requestPermission()) === 'granted';
  } catch {
    return false;
  }
}

/** The window is in front when the document is visible and, where the page can tell, focused. */
export function isWindowInFront(): boolean {
  if (typeof document !== 'object' || document.visibilityState !== 'visible') return false;
  return typeof document.hasFocus === 'function' ? document.hasFocus() : true;
}

export function bringWindowToFront(): void {
  const win = getCurrentHostWindow();
  if (win) {
    // Refused by the host unless it grants these to the page; the host then shows the window itself.
    win.unminimize().catch(() => undefined);
    win.setFocus().catch(() => undefined);
    return;
  }
  try {
    window.focus();
  } catch {
    // Nothing to bring forward.
  }
}

export interface PageNotice {
  title: string;
  body: string;
  tag: string;
}

const showing = new Set<Notification>();

/**
 * A page notification for a message, when permitted and the window is not in front. A click
 * brings the window forward and calls `open` (the caller knows where the message leads).
 */
export function notifyIncomingMessage(message: PageNotice, open: () => void): void {
  const facility = pageNotification();
  if (!facility || facility.permission !== 'granted' || isWindowInFront()) return;
  try {
    const shown = new facility(message.title, { body: message.body, tag: message.tag, icon: '/favicon.ico' });
    // Held until it goes: a notification collected as garbage takes its click handler with it.
    showing.add(shown);
    const gone = () => showing.delete(shown);
    shown.onclose = gone;
    shown.onerror = gone;
    shown.onclick = () => {
      gone();
      bringWindowToFront();
      open();
      shown.close();
    };
  } catch {
    // A notification that cannot be shown is not an error for the user.
  }
}

/** "Incoming video call" or "Incoming voice call" through the host's notification facility. */
export async function notifyIncomingCall(call: { kind?: unknown; from_user?: unknown }): Promise<void> {
  const bridge = getHostBridge();
  if (!bridge || isWindowInFront()) return;
  try {
    let granted = await bridge.notification.isPermissionGranted();
    if (!granted) granted = (await bridge.notification.requestPermission()) === 'granted';
    if (!granted) return;
    const who = typeof call.from_user === 'string' && call.from_user !== '' ? call.from_user : 'Someone';
    await bridge.notification.send({
      title: `Incoming ${call.kind === 'video' ? 'video' : 'voice'} call`,
      body: `${who} is calling…`,
    });
  } catch {
    // Ignored: the ringing in the page still shows.
  }
}

/**
 * Follows the unread count on every badge from now on. The release stops following and clears
 * the badges.
 */
export function setupDesktopNotifications(source: CountSource, apply: (count: number) => Promise<void> = applyUnreadCount): () => void {
  if (!pageNotification()) return () => undefined;
  void ensurePagePermission();
  const applier = createCountApplier(apply);
  applier.push(source.get());
  const unsubscribe = source.subscribe((count) => applier.push(count));
  return () => {
    unsubscribe();
    applier.push(0);
  };
}

