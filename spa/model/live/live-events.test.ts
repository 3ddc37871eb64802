import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatGroupPayload, MessageRecord } from '@/api/chat-records';
import { createChatCache } from '@/model/chat-list/chat-cache-db';
import { createGlobalEventRegistry } from './global-events';
import { createChatModel, type ChatDeps } from '@/model/chat/chat';
import { createContactsCache } from '@/model/contacts/contacts-cache';
import { createChatGroupsModel, type ChatGroupsDeps } from '@/model/chat-list/groups';
import { ASSISTANT_RESYNC_MS, messageNotification, registerLiveEventHandlers, type LiveEventDeps } from './live-events';
import { createNotificationPreferencesModel } from '@/model/notifications/notification-preferences';
import { createNotificationsModel } from '@/model/notifications/notifications';
import { createPresenceModel } from '@/model/contacts/presence';

const at = (minute: number) => new Date(Date.UTC(2025, 0, 1, 12, minute)).toISOString();

function setup(options: { assistants?: boolean; muted?: string[] } = {}) {
  const cache = createChatCache({ owner: () => 'ada', persistent: false });
  const groups = createChatGroupsModel({
    cache,
    getChatGroups: async () => ({ groups: [{ id: 'c1', name: 'Team', updated_at: at(0) }, { id: 'c2', name: 'Other', updated_at: at(0) }], status: 'success' }),
    getFolders: async () => [],
    enrichFolders: async (f: unknown) => f,
  } as unknown as ChatGroupsDeps);
  const opened: ChatGroupPayload = {
    name: 'Team',
    assistants: options.assistants ? [{ id: 'a1', name: 'Echo' }] : [],
    messages: [{ id: 'u1', role: 'user', message_hash: 'h1', message: 'hi', created_at: at(1) }],
  };
  const since = vi.fn(async (): Promise<MessageRecord[]> => []);
  const chat = createChatModel({
    groups,
    cache,
    getChatGroup: async () => opened,
    getChatGroupSince: since,
    getChatMembers: async () => [],
  } as unknown as ChatDeps);
  const notifications = createNotificationsModel({
    getNotifications: async () => ({ notifications: [], unreadCount: 0 }),
    getNotificationsCount: async () => 0,
    markNotificationRead: async () => undefined,
    markAllNotificationsRead: async () => undefined,
  });
  const preferences = createNotificationPreferencesModel({
    getNotificationPreferences: async () => (options.muted ?? []).map((category) => ({ category, is_muted: true })),
    updateNotificationPreference: async () => undefined,
  });
  const contacts = createContactsCache();
  const registry = createGlobalEventRegistry({ warn: () => undefined, error: () => undefined });
  const notify = vi.fn();
  const getChatGroup = vi.fn(async (id: unknown): Promise<ChatGroupPayload> => ({ name: `Chat ${String(id)}`, folder: { id: 5, name: 'F' }, is_member_chat: true }));
  const deps: LiveEventDeps = {
    chat,
    groups,
    notifications,
    preferences,
    presence: createPresenceModel(),
    contacts,
    getChatGroup,
    announceAssistantRemoved: vi.fn(),
    notifyIncomingMessage: notify,
    ownNickname: () => 'ada',
    texts: () => ({ title: 'New message', body: 'You have a new message' }),
  };
  const unregister = registerLiveEventHandlers(registry, deps);
  const send = (event: object) => registry.dispatch(event);
  return { chat, groups, notifications, preferences, contacts, notify, getChatGroup, since, send, unregister, deps };
}

const message = (n: number, extra: object = {}) => ({
  type: 'chat_message_received',
  chat_id: 'c1',
  chat_uuid: 'c1',
  created_at: at(10 + n),
  message_hash: `m${n}`,
  message_id: `u-m${n}`,
  sender_nickname: 'tess',
  message: `hello ${n}`,
  ...extra,
});

let live: ReturnType<typeof setup> | null = null;
afterEach(() => {
  live?.unregister();
  live = null;
  vi.useRealTimers();
});

async function opened(options: Parameters<typeof setup>[0] = {}) {
  live = setup(options);
  await live.groups.initChatGroups();
  await live.preferences.fetch();
  await live.chat.initChat('c1');
  return live;
}

describe('messages from the stream', () => {
  it('a message for the open chat is shown once, however often it comes, and the chat moves up', async () => {
    const s = await opened();
    s.send(message(1));
    s.send(message(1));
    expect(s.chat.store.getState().messageOrder).toEqual(['h1', 'm1']);
    expect(s.groups.getChat('c1')?.updated_at).toBe(at(11));
  });

  it('a message for another chat bumps that chat only', async () => {
    const s = await opened();
    s.send(message(1, { chat_id: 'c2', chat_uuid: 'c2' }));
    expect(s.chat.store.getState().messageOrder).toEqual(['h1']);
    expect(s.groups.getChat('c2')?.updated_at).toBe(at(11));
  });

  it.each([
    { name: "another person's message", event: message(1), muted: [], notified: true },
    { name: 'the user’s own message', event: message(1, { sender_nickname: ' ada ' }), muted: [], notified: false },
    { name: 'a message while messages are muted', event: message(1), muted: ['messages'], notified: false },
    { name: 'a message without its required time', event: message(1, { created_at: undefined }), muted: [], notified: false },
  ])('$name: notified $notified', async ({ event, muted, notified }) => {
    const s = await opened({ muted });
    s.send(event);
    expect(s.notify).toHaveBeenCalledTimes(notified ? 1 : 0);
  });

  it.each([
    { name: 'sender and text, trimmed', event: message(1, { sender_nickname: ' tess ', message: ' hi ' }), title: 'tess', body: 'hi' },
    { name: 'defaults', event: message(1, { sender_nickname: '', message: '   ' }), title: 'New message', body: 'You have a new message' },
    { name: '140 characters stay whole', event: message(1, { message: 'x'.repeat(140) }), title: 'tess', body: 'x'.repeat(140) },
    { name: '141 are cut to 139 and "…"', event: message(1, { message: 'y'.repeat(141) }), title: 'tess', body: `${'y'.repeat(139)}…` },
  ])('notification text: $name', ({ event, title, body }) => {
    const shown = messageNotification(event, { title: 'New message', body: 'You have a new message' });
    expect(shown).toEqual({ title, body, tag: 'chat-c1', target: { type: 'new_dm_message', chat_uuid: 'c1' } });
  });

  it("in an open chat with assistants, the answers to another member's question are fetched shortly after, until they are done", async () => {
    vi.useFakeTimers();
    const s = await opened({ assistants: true });
    const answer = (state: string) => ({ id: 'r1', role: 'assistant', message_hash: 'm1', user_message_id: 'u-m1', status: { sys_name: state }, response: 'echo', created_at: at(12) });
    s.since.mockResolvedValueOnce([answer('in_progress')] as MessageRecord[]).mockResolvedValueOnce([answer('completed')] as MessageRecord[]);
    s.send(message(1));
    expect(s.since).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(ASSISTANT_RESYNC_MS);
    expect(s.since).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(ASSISTANT_RESYNC_MS);
    expect(s.since).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(ASSISTANT_RESYNC_MS * 5);
    expect(s.since).toHaveBeenCalledTimes(2);
  });

  it('a chat of people only is not fetched again after a message', async () => {
    vi.useFakeTimers();
    const s = await opened();
    s.send(message(1));
    await vi.advanceTimersByTimeAsync(ASSISTANT_RESYNC_MS * 3);
    expect(s.since).not.toHaveBeenCalled();
  });
});

describe('the chat list from the stream', () => {
  it('"chat_added" for a chat already listed updates it in place instead of listing it twice', async () => {
    const s = await opened();
    await s.send({ type: 'chat_added', chat_uuid: 'c9' });
    await vi.waitFor(() => expect(s.groups.getChat('c9')).not.toBeNull());
    s.send({ type: 'chat_added', chat_uuid: 'c9' });
    s.send({ type: 'chat_added', chat_uuid: 'c1' });
    await vi.waitFor(() => expect(s.getChatGroup).toHaveBeenCalledTimes(3));
    await vi.waitFor(() => expect(s.groups.getChat('c1')?.name).toBe('Chat c1'));
    const ids = s.groups.store.getState().groups.map((g) => g.id);
    expect(ids).toEqual(['c9', 'c1', 'c2']);
    expect(s.groups.getChat('c9')).toMatchObject({ uuid: 'c9', folder: { id: '5' }, pinned: null, share: { shared: false }, is_member_chat: true });
  });

  it('unread counters, deletions and removed assistants reach their stores', async () => {
    const s = await opened();
    s.send({ type: 'chat_unread_changed', chat_id: 'c2', unread_count: 3 });
    s.send({ type: 'chat_deleted', chat_uuid: 'c1' });
    s.send({ type: 'assistant_deleted', assistant_uuid: 'a7' });
    expect(s.groups.store.getState().groups.map((g) => [g.id, g.unread_count ?? 0])).toEqual([['c2', 3]]);
    expect(s.deps.announceAssistantRemoved).toHaveBeenCalledWith('a7');
  });
});

describe('notifications, presence and contacts from the stream', () => {
  it('a notification is listed and counted; its read marks lower the counter once', async () => {
    const s = await opened();
    s.send({ type: 'notification', data: { id: 9, type: 'mention_in_chat', is_read: false, created_at: at(1), data: {} } });
    s.send({ type: 'notification_read', id: '9' });
    s.send({ type: 'notification_read', id: 9 });
    expect(s.notifications.store.getState().unreadCount).toBe(0);
    s.send({ type: 'notification', data: { id: 10, type: 'mention_in_chat', is_read: false, created_at: at(1), data: {} } });
    s.send({ type: 'notification_read_all' });
    expect(s.notifications.store.getState()).toMatchObject({ unreadCount: 0 });
  });

  it('presence and contact changes reach the presence store and the contacts cache', async () => {
    const s = await opened();
    const invalidated = vi.fn();
    s.contacts.setCachedContacts('', []);
    s.contacts.subscribeContactsCache(invalidated);
    s.send({ type: 'presence_changed', user_id: '2', status: 'away', last_seen_at: at(3), custom_emoji: '🌴' });
    s.send({ type: 'contact_changed' });
    expect(s.deps.presence.statusFor(2)).toBe('away');
    expect(s.deps.presence.customFor(2)).toEqual({ emoji: '🌴', text: null });
    expect(invalidated).toHaveBeenCalledTimes(1);
    expect(s.contacts.getCachedContacts('')).toBeNull();
  });
});

