/**
 * What the client knows of other people's presence (`PresenceModel`, keyed by numeric user id),
 * fed by "presence_changed" events and by every contact list that arrives; plus the user's own
 * chosen status.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { isObject } from '@/api/chat-records';
import type { Contact } from '@/api/contacts';
import { onUserDataCleared } from '@/lib/user-data';

export interface PersonPresence {
  status: string | null;
  lastSeenAt: string | null;
  customEmoji: string | null;
  customText: string | null;
  inCall: boolean;
}

export interface PresenceState {
  people: Record<string, PersonPresence>;
  ownStatus: string | null;
}

const INITIAL: PresenceState = { people: {}, ownStatus: null };

const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);

function userKey(value: unknown): string | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? String(n) : null;
}

export function createPresenceModel() {
  const store = createStore<PresenceState>(() => INITIAL);
  const get = () => store.getState();
  const put = (entries: Array<[string, PersonPresence]>) => {
    if (entries.length > 0) store.setState({ people: { ...get().people, ...Object.fromEntries(entries) } });
  };

  const model = {
    store,

    /** One "presence_changed" event. */
    apply(event: unknown): void {
      if (!isObject(event)) return;
      const key = userKey(event.user_id);
      if (key === null) return;
      put([[key, {
        status: text(event.status),
        lastSeenAt: text(event.last_seen_at),
        customEmoji: text(event.custom_emoji),
        customText: text(event.custom_text),
        inCall: event.in_call === true,
      }]]);
    },

    /** The presence fields of contacts that arrived with a list, a search or a contact page. */
    seed(contacts: readonly Contact[]): void {
      put(contacts.map((c) => [String(c.user_id), {
        status: c.status,
        lastSeenAt: c.last_seen_at,
        customEmoji: c.custom_emoji,
        customText: c.custom_text,
        inCall: c.in_call,
      }]));
    },

    statusFor(userId: unknown, fallback?: string | null): string {
      const key = userKey(userId);
      return (key !== null ? get().people[key]?.status : null) ?? fallback ?? 'offline';
    },

    lastSeenFor(userId: unknown): string | null {
      const key = userKey(userId);
      return key === null ? null : (get().people[key]?.lastSeenAt ?? null);
    },

    /** The custom status, when an emoji or a text is set. */
    customFor(userId: unknown): { emoji: string | null; text: string | null } | null {
      const key = userKey(userId);
      const p = key === null ? undefined : get().people[key];
      return p && (p.customEmoji || p.customText) ? { emoji: p.customEmoji, text: p.customText } : null;
    },

    inCallFor(userId: unknown): boolean {
      const key = userKey(userId);
      return key !== null && get().people[key]?.inCall === true;
    },

    setOwnStatus(status: string | null): void {
      store.setState({ ownStatus: status });
    },

    clear(): void {
      store.setState(INITIAL, true);
    },
  };
  return model;
}

export type PresenceModelApi = ReturnType<typeof createPresenceModel>;
export const PresenceModel: PresenceModelApi = createPresenceModel();
onUserDataCleared(() => PresenceModel.clear());

export function usePresence<T>(selector: (state: PresenceState) => T, model: PresenceModelApi = PresenceModel): T {
  return useStore(model.store as StoreApi<PresenceState>, selector);
}
