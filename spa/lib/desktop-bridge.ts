/**
 * The desktop host's bridge, as the shell defines it in the page before any client script runs.
 * This is the only module that touches `window.__QUORBLE__` / `window.__QUORBLE_INTERNALS__`;
 * everything else asks `isDesktopHost()` and `getHostBridge()`.
 *
 * Calls travel as one name plus one JSON argument object. Desktop commands have snake-case names
 * ("llm_start"); shell operations are "facility.operation" ("window.minimize") and may be refused
 * with "<name> not allowed". Rejections carry a plain string.
 */

import { desktopInvoker } from './desktop-commands';

/** An event pushed by the host to every `listen` handler registered for its name. */
export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

/** Payload of the shell's own "window-resized" event. */
export interface WindowResizedPayload {
  width: number;
  height: number;
  maximized: boolean;
}

export type NotificationPermission = 'granted' | 'denied' | 'default';

export interface QuorbleBridge {
  /** Rejects with a plain string. */
  invoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T>;
  /** Resolves to the function that removes the handler. */
  listen<T = unknown>(event: string, handler: (e: HostEvent<T>) => void): Promise<() => void>;
  window: { getCurrent(): QuorbleWindow };
  tray: { getById(id: string): Promise<QuorbleTrayIcon | null> };
  notification: {
    isPermissionGranted(): Promise<boolean>;
    requestPermission(): Promise<NotificationPermission>;
    send(options: { title: string; body?: string }): Promise<void>;
  };
  app: { getVersion(): Promise<string>; getName(): Promise<string> };
  process: { exit(code?: number): Promise<void>; relaunch(): Promise<void> };
  updater: QuorbleUpdater;
}

/** What the host's update check found: the offered version, its release notes and date. */
export interface DesktopUpdateInfo {
  version: string;
  body: string;
  date: string;
}

/** Progress of `downloadAndInstall`, in order: one "Started", any "Progress", one "Finished". */
export type UpdaterEvent =
  | { kind: 'Started'; contentLength?: number }
  | { kind: 'Progress'; chunkLength: number }
  | { kind: 'Finished' };

/** The host's signed self-update. Both calls reject with the host's failure text. */
export interface QuorbleUpdater {
  /** null when the running version is the newest. */
  check(): Promise<DesktopUpdateInfo | null>;
  /** Installs what the last check found; resolves once the package is verified and installed (before relaunch). */
  downloadAndInstall(onEvent: (e: UpdaterEvent) => void): Promise<void>;
}

export interface QuorbleWindow {
  /** "main" */
  readonly label: string;
  minimize(): Promise<void>;
  maximize(): Promise<void>;
  unmaximize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  isMaximized(): Promise<boolean>;
  startDragging(): Promise<void>;
  setBadgeCount(count?: number): Promise<void>;
  setOverlayIcon(png?: Uint8Array): Promise<void>;
  /** Offered, but refused by the host's permission table. */
  unminimize(): Promise<void>;
  /** Offered, but refused by the host's permission table. */
  setFocus(): Promise<void>;
  onResized(handler: (size: { width: number; height: number }) => void): Promise<() => void>;
}

export interface QuorbleTrayIcon {
  readonly id: string;
  setIcon(png: Uint8Array | null): Promise<void>;
}

declare global {
  interface Window {
    __QUORBLE__?: QuorbleBridge;
    /** The host's marker: only its presence means anything. */
    __QUORBLE_INTERNALS__?: unknown;
  }
}

/**
 * True when the page runs inside the desktop host. The marker's presence decides, not its value,
 * and this never throws (no window at all, or an exotic one, is simply "not the host").
 */
export function isDesktopHost(): boolean {
  try {
    return typeof window === 'object' && window !== null && '__QUORBLE_INTERNALS__' in window;
  } catch {
    return false;
  }
}

/**
 * The host's bridge, or undefined outside the host. A `__QUORBLE__` without the marker is not
 * trusted, so callers never see a bridge while the page reports itself as running in a browser.
 */
export function getHostBridge(): QuorbleBridge | undefined {
  if (!isDesktopHost()) return undefined;
  try {
    const bridge = window.__QUORBLE__;
    return typeof bridge === 'object' && bridge !== null ? bridge : undefined;
  } catch {
    return undefined;
  }
}

/** Whether local models can run here at all; every local-model feature keys off this. */
export function isLocalLlmSupported(): boolean {
  return isDesktopHost();
}

const BYTES_PER_GIB = 1024 ** 3;

/**
 * The machine's physical memory in whole GiB (15.9 GiB reports 15), or null when it cannot be known:
 * outside the host, or when the host's answer is missing, zero, negative or a failure.
 */
export async function getDesktopTotalRamGb(): Promise<number | null> {
  const invoke = desktopInvoker(getHostBridge, () => 'no desktop host');
  try {
    const bytes: unknown = await invoke('system_total_ram');
    if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes <= 0) return null;
    return Math.floor(bytes / BYTES_PER_GIB);
  } catch {
    return null;
  }
}

/** Tells the host the theme the page shows; outside the host, or when the host refuses, nothing happens. */
export function tellHostTheme(theme: 'auto' | 'light' | 'dark'): void {
  if (!isDesktopHost()) return;
  const invoke = desktopInvoker(getHostBridge, () => 'no desktop host');
  void invoke('window_theme_set', { theme }).catch(() => undefined);
}

/**
 * The host's current window, or null when there is none to drive: outside the host, a bridge
 * without the window facility, or a `getCurrent` that fails.
 */
export function getCurrentHostWindow(): QuorbleWindow | null {
  try {
    const current = getHostBridge()?.window?.getCurrent();
    return typeof current === 'object' && current !== null ? current : null;
  } catch {
    return null;
  }
}
