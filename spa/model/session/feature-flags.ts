import { useEffect } from 'react';
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { fetchFeatureFlags, type FeatureFlags } from '@/api/features';

/** Flags read by the client. */
export type FeatureFlagName = 'calls_group_voice' | 'calls_group_video' | (string & {});

export interface FeatureFlagsState {
  flags: FeatureFlags;
  loaded: boolean;
  loading: boolean;
  /** Milliseconds since the epoch; 0 before the first load. */
  lastFetchedAt: number;
  inFlight: Promise<void> | null;
  refresh: () => Promise<void>;
  isEnabled: (name: FeatureFlagName) => boolean;
  reset: () => void;
}

export const FEATURE_FLAGS_MAX_AGE_MS = 60_000;

export function createFeatureFlagsStore(
  load: () => Promise<FeatureFlags> = fetchFeatureFlags,
  now: () => number = Date.now,
): StoreApi<FeatureFlagsState> {
  // Bumped by reset, so a load started before it (e.g. for the previous user) cannot write afterwards.
  let generation = 0;
  return createStore<FeatureFlagsState>((set, get) => ({
    flags: {},
    loaded: false,
    loading: false,
    lastFetchedAt: 0,
    inFlight: null,
    isEnabled: (name) => get().flags[name] === true,
    refresh: () => {
      const running = get().inFlight;
      if (running) return running;
      const mine = generation;
      const run = (async () => {
        let flags: FeatureFlags | null = null;
        try {
          flags = await load();
        } catch {
          // The previous flags stay; a failed load shows nothing.
        }
        if (mine !== generation) return;
        set({
          ...(flags ? { flags } : {}),
          loaded: true,
          lastFetchedAt: now(),
          loading: false,
          inFlight: null,
        });
      })();
      set({ loading: true, inFlight: run });
      return run;
    },
    reset: () => {
      generation += 1;
      set({ flags: {}, loaded: false, loading: false, lastFetchedAt: 0, inFlight: null });
    },
  }));
}

export const FeatureFlagsModel = createFeatureFlagsStore();

/** Whether the flag is on; loads the flags while the calling screen is shown and they are stale. */
export function useFeature(name: FeatureFlagName, store: StoreApi<FeatureFlagsState> = FeatureFlagsModel): boolean {
  const enabled = useStore(store, (state) => state.flags[name] === true);
  useEffect(() => {
    const { loaded, lastFetchedAt, inFlight, refresh } = store.getState();
    if (inFlight) return;
    if (!loaded || Date.now() - lastFetchedAt > FEATURE_FLAGS_MAX_AGE_MS) void refresh();
  }, [store]);
  return enabled;
}
