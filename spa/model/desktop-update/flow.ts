import { useEffect } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { DesktopUpdateModel, type DesktopUpdateState } from './store';
import { forceDebugLog } from '@/lib/debug-log';
import { getHostBridge, isDesktopHost, type DesktopUpdateInfo, type QuorbleBridge, type QuorbleUpdater } from '@/host/bridge';

/**
 * The desktop program's self-update, decided by the client: silent checks on a schedule that
 * install whatever they find, a manual check from the profile screen that asks first, and the
 * banner that offers a postponed update again. The host only checks, verifies, installs and
 * relaunches. Outside the desktop host every operation returns at once.
 */

export const FIRST_UPDATE_CHECK_DELAY_MS = 4000;
export const UPDATE_CHECK_INTERVAL_MS = 1_800_000;

export const UPDATE_FAILED_LOG = '[desktop-updater] update check/install failed';
export const BANNER_INSTALL_FAILED_LOG = '[desktop-updater] banner install failed';

export interface DesktopUpdateCheckOptions {
  /** Scheduled checks: never ask, and stay quiet about failures before a download starts. */
  silent?: boolean;
}

export interface DesktopUpdateFlowDeps {
  store?: StoreApi<DesktopUpdateState>;
  getBridge?: () => QuorbleBridge | undefined;
  log?: (message: string, error: unknown) => void;
}

export interface DesktopUpdateFlow {
  check: (options?: DesktopUpdateCheckOptions) => Promise<void>;
  installPending: () => Promise<void>;
  /** True while a check or an installation runs. */
  isBusy: () => boolean;
  /** The last update found and not installed yet. */
  pending: () => DesktopUpdateInfo | null;
}

function logFailure(message: string, error: unknown): void {
  console.error(message, error);
  forceDebugLog('desktop-updater', message, describeError(error), 'error');
}

/** Host failures arrive as plain strings; anything else thrown on the way is an error object. */
export function describeError(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function updaterOf(bridge: QuorbleBridge): QuorbleUpdater {
  const updater = bridge.updater;
  // An older host without the facility: a readable failure rather than a TypeError's text.
  if (typeof updater !== 'object' || updater === null) throw 'the update facility is not available';
  return updater;
}

export function createDesktopUpdateFlow({
  store = DesktopUpdateModel,
  getBridge = getHostBridge,
  log = logFailure,
}: DesktopUpdateFlowDeps = {}): DesktopUpdateFlow {
  let busy = false;
  let pending: DesktopUpdateInfo | null = null;
  const model = () => store.getState();

  async function readVersion(bridge: QuorbleBridge): Promise<string> {
    try {
      const version = await bridge.app.getVersion();
      return typeof version === 'string' ? version : '';
    } catch {
      return '';
    }
  }

  async function downloadAndInstall(bridge: QuorbleBridge): Promise<void> {
    let total = 0;
    let received = 0;
    await updaterOf(bridge).downloadAndInstall((event) => {
      switch (event.kind) {
        case 'Started':
          total = typeof event.contentLength === 'number' && event.contentLength > 0 ? event.contentLength : 0;
          model().setProgress(0);
          break;
        case 'Progress':
          received += typeof event.chunkLength === 'number' ? event.chunkLength : 0;
          // Without a known length the bar stays where it is until "Finished".
          if (total > 0) model().setProgress(received / total);
          break;
        case 'Finished':
          model().setProgress(1);
          break;
      }
    });
    await bridge.process.relaunch();
  }

  /** True when the user accepted and the update was installed. */
  async function askAndInstall(bridge: QuorbleBridge, update: DesktopUpdateInfo): Promise<boolean> {
    const notes = typeof update.body === 'string' ? update.body.trim() : '';
    if (!(await model().askInstall(update.version, notes))) return false;
    await downloadAndInstall(bridge);
    return true;
  }

  async function check({ silent = false }: DesktopUpdateCheckOptions = {}): Promise<void> {
    const bridge = getBridge();
    if (!bridge || busy) return;
    busy = true;
    try {
      const update = await updaterOf(bridge).check();
      if (!update) {
        pending = null;
        model().hideBanner();
        if (!silent) model().showUpToDate(await readVersion(bridge));
        return;
      }
      pending = update;
      if (silent) {
        model().showDownloading(update.version);
        await downloadAndInstall(bridge);
        pending = null;
        return;
      }
      if (await askAndInstall(bridge, update)) {
        pending = null;
        model().hideBanner();
      } else {
        // "Later" must leave a way back to the update; the banner is that way.
        model().showBanner(update.version);
      }
    } catch (error) {
      log(UPDATE_FAILED_LOG, error);
      if (!silent || model().mode === 'downloading') model().showError(describeError(error));
    } finally {
      busy = false;
    }
  }

  async function installPending(): Promise<void> {
    const bridge = getBridge();
    if (!bridge || busy) return;
    model().hideBanner();
    const update = pending;
    if (!update) {
      await check();
      return;
    }
    busy = true;
    try {
      if (await askAndInstall(bridge, update)) pending = null;
      else model().showBanner(update.version);
    } catch (error) {
      log(BANNER_INSTALL_FAILED_LOG, error);
      model().showError(describeError(error));
      model().showBanner(update.version);
    } finally {
      busy = false;
    }
  }

  return { check, installPending, isBusy: () => busy, pending: () => pending };
}

const flow = createDesktopUpdateFlow();

/** The profile screen's "Check for updates" (asks first) and the schedule's silent checks. */
export function checkForDesktopUpdate(options?: DesktopUpdateCheckOptions): Promise<void> {
  return flow.check(options);
}

/** The banner's "Update": the pending update, or a full check when none is pending any more. */
export function installPendingDesktopUpdate(): Promise<void> {
  return flow.installPending();
}

export function isDesktopUpdateBusy(): boolean {
  return flow.isBusy();
}

export function getPendingDesktopUpdate(): DesktopUpdateInfo | null {
  return flow.pending();
}

/**
 * The update schedule, mounted once by the root layout: a silent check shortly after start, then
 * one every half hour. The busy flag keeps a due check from overlapping a running download.
 */
export function useDesktopAutoUpdate(): void {
  useEffect(() => {
    if (!isDesktopHost()) return;
    const run = () => void checkForDesktopUpdate({ silent: true });
    let interval: ReturnType<typeof setInterval> | undefined;
    const first = setTimeout(() => {
      run();
      interval = setInterval(run, UPDATE_CHECK_INTERVAL_MS);
    }, FIRST_UPDATE_CHECK_DELAY_MS);
    return () => {
      clearTimeout(first);
      clearInterval(interval);
    };
  }, []);
}
