/**
 * The shapes of the desktop host's bridge (`window.__QUORBLE__`). Apart from bridge.ts so that the
 * command map (commands.ts) can name them while the bridge uses the command map.
 */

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
