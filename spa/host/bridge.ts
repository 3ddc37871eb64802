/**
 * The desktop host's bridge, as the shell defines it in the page before any client script runs.
 * This is the only module that touches `window.__QUORBLE__` / `window.__QUORBLE_INTERNALS__`;
 * everything else asks `isDesktopHost()` and `getHostBridge()`.
 *
 * Calls travel as one name plus one JSON argument object. Desktop commands have snake-case names
 * ("llm_start"); shell operations are "facility.operation" ("window.minimize") and may be refused
 * with "<name> not allowed". Rejections carry a plain string.
 */

import type { QuorbleBridge, QuorbleWindow } from './bridge-types';
import { desktopInvoker } from './commands';

export type {
  HostEvent,
  WindowResizedPayload,
  NotificationPermission,
  QuorbleBridge,
  DesktopUpdateInfo,
  UpdaterEvent,
  QuorbleUpdater,
  QuorbleWindow,
  QuorbleTrayIcon,
} from './bridge-types';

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
