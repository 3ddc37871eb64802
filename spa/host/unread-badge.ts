/**
 * The unread count on every desktop surface: the taskbar overlay, the tray image, the window's
 * badge count (the launcher badge), the page's application badge and the "(n) " title prefix.
 *
 * Counts are applied one at a time, in order, and only the latest waiting count is applied:
 * a burst of changes never leaves an older count drawn last. Each step swallows its own failures
 * so that a missing facility never stops the others.
 */
import { getCurrentHostWindow, getHostBridge, isDesktopHost } from './bridge';
import { drawOverlayImage, drawTrayImage } from './badge-images';

export const TRAY_ID = 'quorble-tray';
const TITLE_PREFIX = /^\(\d+\) /;

/** The title with its leading "(n) " replaced by the count's, or removed. */
export function titleWithCount(title: string, count: number, inHost: boolean): string {
  const plain = title.replace(TITLE_PREFIX, '');
  return inHost && count > 0 ? `(${count}) ${plain}` : plain;
}

export function normaliseCount(value: number): number {
  return Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

export interface BadgeSurfaces {
  drawOverlay: (count: number) => Promise<Uint8Array | null>;
  drawTray: (count: number) => Promise<Uint8Array | null>;
}

const DEFAULT_SURFACES: BadgeSurfaces = { drawOverlay: drawOverlayImage, drawTray: drawTrayImage };

async function step(run: () => Promise<unknown> | unknown): Promise<void> {
  try {
    await run();
  } catch {
    // A missing or refusing facility leaves that surface as it was.
  }
}

/** Applies one count to every surface. */
export async function applyUnreadCount(value: number, surfaces: BadgeSurfaces = DEFAULT_SURFACES): Promise<void> {
  const count = normaliseCount(value);
  const inHost = isDesktopHost();
  const win = inHost ? getCurrentHostWindow() : null;
  if (inHost) {
    await step(async () => {
      if (count === 0) return win?.setOverlayIcon(undefined);
      const png = await surfaces.drawOverlay(count);
      if (png) await win?.setOverlayIcon(png);
    });
    await step(async () => {
      const tray = await getHostBridge()?.tray.getById(TRAY_ID);
      if (!tray) return;
      // No count, or no picture to put it on: the tray's own default icon, never an empty image.
      const png = count === 0 ? null : await surfaces.drawTray(count);
      await tray.setIcon(png);
    });
    await step(() => win?.setBadgeCount(count > 0 ? count : undefined));
  }
  await step(() => {
    const nav = navigator as Navigator & { setAppBadge?: (n: number) => Promise<void>; clearAppBadge?: () => Promise<void> };
    if (count > 0) return nav.setAppBadge?.(count);
    return nav.clearAppBadge?.();
  });
  await step(() => {
    document.title = titleWithCount(document.title, count, inHost);
  });
}

/** Applies counts in order; while one is applied, only the newest waiting count is kept. */
export function createCountApplier(apply: (count: number) => Promise<void>) {
  let waiting: number | null = null;
  let running: Promise<void> | null = null;
  const drain = async () => {
    while (waiting !== null) {
      const next = waiting;
      waiting = null;
      await apply(next).catch(() => undefined);
    }
    running = null;
  };
  return {
    push(count: number): void {
      waiting = count;
      running ??= drain();
    },
    /** Resolves once nothing is waiting. */
    idle(): Promise<void> {
      return running ?? Promise.resolve();
    },
  };
}
