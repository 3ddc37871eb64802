import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';

/**
 * What the desktop update flow shows: the update dialog (any mode but "hidden") and the small
 * banner that offers a postponed update again. The flow itself lives in `lib/desktop-update`.
 */

export type DesktopUpdateMode = 'hidden' | 'available' | 'downloading' | 'uptodate' | 'error';

export interface DesktopUpdateState {
  mode: DesktopUpdateMode;
  /** Offered, being downloaded, or reported as current. */
  version: string;
  /** Release notes of the offered version, trimmed. */
  notes: string;
  /** 0..1 */
  progress: number;
  errorMsg: string;
  bannerVisible: boolean;
  bannerVersion: string;
  /** Completes the open question of `askInstall`; null when none is open. */
  resolver: ((install: boolean) => void) | null;

  showBanner: (version: string) => void;
  hideBanner: () => void;
  /** Shows the question; the answer is true after `accept`, false after `decline` or `dismiss`. */
  askInstall: (version: string, notes: string) => Promise<boolean>;
  accept: () => void;
  decline: () => void;
  dismiss: () => void;
  showDownloading: (version: string) => void;
  setProgress: (fraction: number) => void;
  showUpToDate: (version: string) => void;
  showError: (message: string) => void;
}

export function clampProgress(fraction: number): number {
  if (Number.isNaN(fraction)) return 0;
  return Math.min(1, Math.max(0, fraction));
}

export function createDesktopUpdateStore(): StoreApi<DesktopUpdateState> {
  return createStore<DesktopUpdateState>((set, get) => {
    // Taking the resolver out before completing it is what makes every answer complete only once.
    const answer = (install: boolean) => {
      const resolve = get().resolver;
      set({ resolver: null });
      resolve?.(install);
    };

    return {
      mode: 'hidden',
      version: '',
      notes: '',
      progress: 0,
      errorMsg: '',
      bannerVisible: false,
      bannerVersion: '',
      resolver: null,

      showBanner: (version) => set({ bannerVersion: version, bannerVisible: true }),
      hideBanner: () => set({ bannerVisible: false }),
      askInstall: (version, notes) => {
        // A question still open would keep its caller waiting for ever: it counts as declined.
        answer(false);
        return new Promise<boolean>((resolve) => {
          set({ version, notes, progress: 0, errorMsg: '', mode: 'available', resolver: resolve });
        });
      },
      accept: () => {
        set({ mode: 'downloading', progress: 0 });
        answer(true);
      },
      decline: () => {
        set({ mode: 'hidden' });
        answer(false);
      },
      dismiss: () => {
        set({ mode: 'hidden' });
        answer(false);
      },
      showDownloading: (version) =>
        set({ version, progress: 0, errorMsg: '', bannerVisible: false, mode: 'downloading' }),
      setProgress: (fraction) => set({ progress: clampProgress(fraction) }),
      showUpToDate: (version) => set({ version, mode: 'uptodate' }),
      showError: (message) => set({ errorMsg: message, mode: 'error' }),
    };
  });
}

export const DesktopUpdateModel = createDesktopUpdateStore();

export function useDesktopUpdate<T>(
  selector: (state: DesktopUpdateState) => T,
  store: StoreApi<DesktopUpdateState> = DesktopUpdateModel,
): T {
  return useStore(store, selector);
}
