/**
 * The notification store (`NotificationsModel`): the newest page of notifications and the unread
 * counter that the badge, the tray and the window title show.
 *
 * The counter only moves for notifications the store holds: a read mark for one it does not hold
 * (or holds already read) changes nothing here and the service's count is read again instead, so a
 * local mark and its echo from the stream never lower the counter twice. The service's count is
 * also read on every stream (re)connection and on return to the foreground.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import * as api from '@/api/notifications';
import { sameId, type Id } from '@/api/chat-records';
import type { NotificationRecord } from '@/api/notifications';
import { onUserDataCleared } from '@/lib/user-data';
import { groupedNotifications, type NotificationEntry } from './notification-grouping';

export interface NotificationsState {
  notifications: NotificationRecord[];
  unreadCount: number;
  loading: boolean;
}

const INITIAL: NotificationsState = { notifications: [], unreadCount: 0, loading: false };

/**
 * The newest notifications held; older ones drop off the end (the counter still counts them).
 * A burst after a long disconnection would otherwise make every event copy an ever longer list.
 */
export const HELD_MAX = 1000;

export interface NotificationsDeps {
  getNotifications: typeof api.getNotifications;
  getNotificationsCount: typeof api.getNotificationsCount;
  markNotificationRead: typeof api.markNotificationRead;
  markAllNotificationsRead: typeof api.markAllNotificationsRead;
}

/** "notification_read" carries a number or the text of one. */
export function readNotificationId(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

export function createNotificationsModel(deps: NotificationsDeps) {
  const store = createStore<NotificationsState>(() => INITIAL);
  const get = () => store.getState();
  const set = (patch: Partial<NotificationsState>) => store.setState(patch);
  // Bumped by every local change of the counter: a count read that was under way meanwhile
  // describes an older state and is dropped.
  let revision = 0;
  let generation = 0;

  const find = (id: Id) => get().notifications.find((n) => sameId(n.id, id));
  const setRead = (id: Id, isRead: boolean) =>
    set({ notifications: get().notifications.map((n) => (sameId(n.id, id) ? { ...n, is_read: isRead } : n)) });
  const changeCount = (delta: number) => {
    revision += 1;
    set({ unreadCount: Math.max(0, get().unreadCount + delta) });
  };

  const model = {
    store,

    /** Loads page 1 and replaces the list and the counter; a failure only ends `loading`. */
    async fetchNotifications(): Promise<void> {
      const mine = generation;
      set({ loading: true });
      try {
        const page = await deps.getNotifications(1);
        if (mine !== generation) return;
        revision += 1;
        set({ notifications: page.notifications, unreadCount: page.unreadCount });
      } catch {
        // The list shown stays.
      } finally {
        if (mine === generation) set({ loading: false });
      }
    },

    /** Takes the service's unread count, unless the counter changed here while it was asked. */
    async refreshCount(): Promise<void> {
      const mine = generation;
      const asked = revision;
      try {
        const count = await deps.getNotificationsCount();
        if (mine === generation && asked === revision) set({ unreadCount: count });
      } catch {
        // The counter stays; the next (re)connection asks again.
      }
    },

    /** A notification from the stream goes to the front; one already held is replaced, not counted again. */
    handleIncomingNotification(raw: unknown): void {
      const n = api.normaliseNotification(raw);
      if (!n) return;
      const list = get().notifications;
      const index = list.findIndex((x) => sameId(x.id, n.id));
      const held = index < 0 ? undefined : list[index];
      const next = [n, ...list];
      if (index >= 0) next.splice(index + 1, 1);
      if (next.length > HELD_MAX) next.length = HELD_MAX;
      set({ notifications: next });
      const before = held ? !held.is_read : false;
      if (before !== !n.is_read) changeCount(n.is_read ? -1 : 1);
    },

    /** Marks one read at once, then tells the service; undone when that fails. */
    async markRead(id: Id): Promise<boolean> {
      const held = find(id);
      if (!held || held.is_read) return true;
      setRead(id, true);
      changeCount(-1);
      try {
        await deps.markNotificationRead(id);
        return true;
      } catch {
        if (find(id)?.is_read) {
          setRead(id, false);
          changeCount(1);
        }
        return false;
      }
    },

    /** Marks all read at once; when the service refuses, the list's marks and the counter come back together. */
    async markAllRead(): Promise<boolean> {
      const unreadBefore = new Set(get().notifications.filter((n) => !n.is_read).map((n) => String(n.id)));
      const countBefore = get().unreadCount;
      const mine = generation;
      revision += 1;
      set({ notifications: get().notifications.map((n) => (n.is_read ? n : { ...n, is_read: true })), unreadCount: 0 });
      try {
        await deps.markAllNotificationsRead();
        return true;
      } catch {
        if (mine !== generation) return false;
        // Notifications that arrived meanwhile keep their own state and count on top.
        const arrived = get().unreadCount;
        revision += 1;
        set({
          notifications: get().notifications.map((n) => (unreadBefore.has(String(n.id)) ? { ...n, is_read: false } : n)),
          unreadCount: countBefore + arrived,
        });
        return false;
      }
    },

    /** Another device (or this one, echoed) marked one read. */
    applyReadFromRemote(rawId: unknown): void {
      const id = readNotificationId(rawId);
      if (id === null) return;
      const held = find(id);
      if (held && !held.is_read) {
        setRead(id, true);
        changeCount(-1);
      } else if (!held) {
        void model.refreshCount();
      }
    },

    applyAllReadFromRemote(): void {
      revision += 1;
      set({ notifications: get().notifications.map((n) => (n.is_read ? n : { ...n, is_read: true })), unreadCount: 0 });
    },

    groupedNotifications(): NotificationEntry[] {
      return groupedNotifications(get().notifications);
    },

    reset(): void {
      generation += 1;
      revision += 1;
      store.setState(INITIAL, true);
    },
  };
  return model;
}

export type NotificationsModelApi = ReturnType<typeof createNotificationsModel>;

export const NotificationsModel: NotificationsModelApi = createNotificationsModel({
  getNotifications: api.getNotifications,
  getNotificationsCount: api.getNotificationsCount,
  markNotificationRead: api.markNotificationRead,
  markAllNotificationsRead: api.markAllNotificationsRead,
});
onUserDataCleared(() => NotificationsModel.reset());

export function useNotifications<T>(selector: (state: NotificationsState) => T, model: NotificationsModelApi = NotificationsModel): T {
  return useStore(model.store as StoreApi<NotificationsState>, selector);
}
