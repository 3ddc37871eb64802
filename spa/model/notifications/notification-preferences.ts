/** Muting per notification category (`NotificationPreferencesModel`); a category without an entry is not muted. */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import * as api from '@/api/notifications';
import type { NotificationPreference } from '@/api/notifications';
import { onUserDataCleared } from '@/lib/user-data';

export interface NotificationPreferencesState {
  preferences: NotificationPreference[];
  loading: boolean;
}

const INITIAL: NotificationPreferencesState = { preferences: [], loading: false };

export interface NotificationPreferencesDeps {
  getNotificationPreferences: typeof api.getNotificationPreferences;
  updateNotificationPreference: typeof api.updateNotificationPreference;
}

export function createNotificationPreferencesModel(deps: NotificationPreferencesDeps) {
  const store = createStore<NotificationPreferencesState>(() => INITIAL);
  const get = () => store.getState();
  let generation = 0;

  const put = (category: string, muted: boolean) => {
    const rest = get().preferences.filter((p) => p.category !== category);
    store.setState({ preferences: [...rest, { category, is_muted: muted }] });
  };

  const model = {
    store,

    async fetch(): Promise<void> {
      const mine = generation;
      store.setState({ loading: true });
      try {
        const preferences = await deps.getNotificationPreferences();
        if (mine === generation) store.setState({ preferences });
      } catch {
        // What is shown stays.
      } finally {
        if (mine === generation) store.setState({ loading: false });
      }
    },

    isMuted(category: string): boolean {
      return get().preferences.some((p) => p.category === category && p.is_muted);
    },

    /** Changes the category at once, then tells the service; flips back when that fails. */
    async setMuted(category: string, muted: boolean): Promise<boolean> {
      const before = model.isMuted(category);
      put(category, muted);
      try {
        await deps.updateNotificationPreference(category, muted);
        return true;
      } catch {
        put(category, before);
        return false;
      }
    },

    reset(): void {
      generation += 1;
      store.setState(INITIAL, true);
    },
  };
  return model;
}

export type NotificationPreferencesModelApi = ReturnType<typeof createNotificationPreferencesModel>;

export const NotificationPreferencesModel: NotificationPreferencesModelApi = createNotificationPreferencesModel({
  getNotificationPreferences: api.getNotificationPreferences,
  updateNotificationPreference: api.updateNotificationPreference,
});
onUserDataCleared(() => NotificationPreferencesModel.reset());

export function useNotificationPreferences<T>(
  selector: (state: NotificationPreferencesState) => T,
  model: NotificationPreferencesModelApi = NotificationPreferencesModel,
): T {
  return useStore(model.store as StoreApi<NotificationPreferencesState>, selector);
}
