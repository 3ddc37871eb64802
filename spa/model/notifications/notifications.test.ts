import { describe, expect, it, vi } from 'vitest';
import type { NotificationRecord } from '@/api/notifications';
import { deferred } from '@/test/fake-host';
import { createNotificationsModel, HELD_MAX, type NotificationsDeps } from './notifications';
import { groupedNotifications, isGrouped } from './notification-grouping';

const note = (id: number, isRead = false, extra: Partial<NotificationRecord> = {}): NotificationRecord => ({
  id,
  type: 'mention_in_chat',
  is_read: isRead,
  created_at: '2025-03-01T10:00:00Z',
  data: { chat_uuid: 'c1' },
  ...extra,
});

function model(held: NotificationRecord[], unread: number, deps: Partial<NotificationsDeps> = {}) {
  const m = createNotificationsModel({
    getNotifications: async () => ({ notifications: held, unreadCount: unread }),
    getNotificationsCount: async () => unread,
    markNotificationRead: async () => undefined,
    markAllNotificationsRead: async () => undefined,
    ...deps,
  });
  return m;
}

const state = (m: ReturnType<typeof model>) => ({
  unread: m.store.getState().unreadCount,
  read: m.store.getState().notifications.map((n) => `${n.id}:${n.is_read ? 'r' : 'u'}`),
});

describe('the unread counter', () => {
  it('a local read mark and its echo from the stream lower the counter once', async () => {
    const m = model([note(1), note(2)], 5);
    await m.fetchNotifications();
    await m.markRead(1);
    m.applyReadFromRemote('1');
    m.applyReadFromRemote(1);
    expect(state(m)).toEqual({ unread: 4, read: ['1:r', '2:u'] });
  });

  it('marking an already read notification read changes nothing and sends nothing', async () => {
    const markNotificationRead = vi.fn(async () => undefined);
    const m = model([note(1, true)], 2, { markNotificationRead });
    await m.fetchNotifications();
    await m.markRead(1);
    expect(markNotificationRead).not.toHaveBeenCalled();
    expect(state(m).unread).toBe(2);
  });

  it('a remote read of a notification not held asks the service for the count instead of guessing', async () => {
    const getNotificationsCount = vi.fn(async () => 3);
    const m = model([note(1)], 4, { getNotificationsCount });
    await m.fetchNotifications();
    m.applyReadFromRemote(99);
    await vi.waitFor(() => expect(state(m).unread).toBe(3));
  });

  it('a failed read mark is undone: the notification is unread again and counted again', async () => {
    const m = model([note(1)], 1, { markNotificationRead: async () => Promise.reject(new Error('500')) });
    await m.fetchNotifications();
    expect(await m.markRead(1)).toBe(false);
    expect(state(m)).toEqual({ unread: 1, read: ['1:u'] });
  });

  it('a failed "mark all read" restores the marks and the counter together, keeping what arrived meanwhile', async () => {
    const answer = deferred<void>();
    const m = model([note(1), note(2, true), note(3)], 7, { markAllNotificationsRead: () => answer.promise });
    await m.fetchNotifications();
    const run = m.markAllRead();
    expect(state(m)).toEqual({ unread: 0, read: ['1:r', '2:r', '3:r'] });
    m.handleIncomingNotification(note(4));
    answer.reject(new Error('offline'));
    expect(await run).toBe(false);
    expect(state(m)).toEqual({ unread: 8, read: ['4:u', '1:u', '2:r', '3:u'] });
  });

  it('a notification that comes twice is listed and counted once', async () => {
    const m = model([], 0);
    m.handleIncomingNotification(note(5));
    m.handleIncomingNotification(note(5));
    expect(state(m)).toEqual({ unread: 1, read: ['5:u'] });
  });

  it('a burst holds only the newest notifications, yet counts every one', () => {
    const m = model([], 0);
    for (let id = 1; id <= HELD_MAX + 5; id += 1) m.handleIncomingNotification(note(id));
    const held = m.store.getState().notifications;
    expect([held.length, held[0]!.id, held[held.length - 1]!.id]).toEqual([HELD_MAX, HELD_MAX + 5, 6]);
    expect(m.store.getState().unreadCount).toBe(HELD_MAX + 5);
  });

  it("the service's count is taken, unless the counter changed here while it was asked", async () => {
    const count = deferred<number>();
    const m = model([note(1)], 1, { getNotificationsCount: () => count.promise });
    await m.fetchNotifications();
    const asked = m.refreshCount();
    await m.markRead(1);
    count.resolve(1); // counted before the read mark reached the service
    await asked;
    expect(state(m).unread).toBe(0);
    const m2 = model([], 0, { getNotificationsCount: async () => 6 });
    await m2.refreshCount();
    expect(state(m2).unread).toBe(6);
  });
});

describe('grouping', () => {
  const shared = (id: number, minute: number, extra: Partial<NotificationRecord['data']> = {}, type = 'new_message_in_shared_chat') =>
    note(id, false, {
      type,
      created_at: new Date(Date.UTC(2025, 2, 1, 10, 0) - minute * 60_000).toISOString(),
      data: { chat_uuid: 'c1', chat_name: 'Team', ...extra },
    });
  const shape = (list: NotificationRecord[]) =>
    groupedNotifications(list).map((e) => (isGrouped(e) ? `group(${e.notifications.map((n) => n.id).join(',')})` : String(e.id)));

  it.each([
    { name: 'three of one chat, 4 minutes apart each, form one group', list: [shared(1, 0), shared(2, 4), shared(3, 8)], shape: ['group(1,2,3)'] },
    { name: '6 minutes between the second and third start a new entry', list: [shared(1, 0), shared(2, 4), shared(3, 10)], shape: ['group(1,2)', '3'] },
    { name: 'a folder-chat message between them breaks the group', list: [shared(1, 0), shared(2, 1, {}, 'new_message_in_folder_chat'), shared(3, 2)], shape: ['1', '2', '3'] },
    { name: 'another chat breaks the group', list: [shared(1, 0), shared(2, 1, { chat_uuid: 'c2' }), shared(3, 2)], shape: ['1', '2', '3'] },
    { name: 'other types never group', list: [note(1), note(2)], shape: ['1', '2'] },
  ])('$name', ({ list, shape: expected }) => {
    expect(shape(list)).toEqual(expected);
  });

  it('a group carries the chat, the count, the first time and is read only when all are', () => {
    const [entry] = groupedNotifications([shared(1, 0), { ...shared(2, 1), is_read: true }]);
    expect(entry).toMatchObject({ _grouped: true, id: 'group-1-2', chat_name: 'Team', count: 2, is_read: false, created_at: shared(1, 0).created_at });
  });
});
