import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeAdapter, type FakeReply, type FakeRequest } from '@/test/fake-http';
import { apiClient } from './client';
import { createChatGroup, forgetChat, getChatGroup, getChatGroups, getChatGroupSince, markChatSeen } from './chats';
import { enrichFoldersWithSyncStatus, getFoldersSyncStatusBulk } from './folders';

let requests: FakeRequest[];
let reply: (r: FakeRequest) => FakeReply;
const original = apiClient.defaults.adapter!;

beforeEach(() => {
  reply = () => ({ status: 200, data: { data: {} } });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const fake = fakeAdapter((r) => reply(r));
  requests = fake.requests;
  apiClient.defaults.adapter = fake.adapter;
});
afterEach(() => {
  apiClient.defaults.adapter = original;
  vi.restoreAllMocks();
});

const last = () => {
  const r = requests.at(-1)!;
  return { method: r.method, path: r.url.split('|')[1], params: r.config.params as unknown, body: r.data, skip: r.config.skipErrorToast };
};

describe('requests', () => {
  it.each<[string, () => Promise<unknown>, object]>([
    ['an older page', () => getChatGroup('c/1', { limit: 50, before: 'm9' }), { method: 'GET', path: '/api/v1/chat/group/c%2F1', params: { limit: 50, before: 'm9' } }],
    ['the messages since one', () => getChatGroupSince('c1', 42), { method: 'GET', path: '/api/v1/chat/group/c1/since', params: { after: '42' } }],
    [
      'a new chat: trimmed name, rounded auto-deletion, no empty folder',
      () => createChatGroup({ name: '  Plans ', assistant_ids: ['a1'], folder_id: '', delete_after_minutes: 59.6 }),
      { method: 'POST', path: '/api/v1/chat/group/create', body: { name: 'Plans', assistant_ids: ['a1'], delete_after_minutes: 60 } },
    ],
    ['mark seen, without notice', () => markChatSeen('c1'), { method: 'POST', path: '/api/v2/chat/group/c1/seen', skip: true }],
  ])('%s', async (_, call, expected) => {
    await call();
    expect(last()).toMatchObject(expected);
  });

  it('the chat list: the list in data and the status beside it', async () => {
    reply = () => ({ status: 200, data: { status: 'success', data: [{ id: 'c1' }] } });
    expect(await getChatGroups()).toEqual({ groups: [{ id: 'c1' }], status: 'success' });
  });

  it('a chat page answer without a record is a failure', async () => {
    reply = () => ({ status: 200, data: { data: null } });
    await expect(getChatGroup('c1')).rejects.toThrow();
  });

  it('forgetting a chat that is already gone (404) counts as done', async () => {
    reply = () => ({ status: 404, data: { message: 'gone' } });
    await expect(forgetChat('c1')).resolves.toBeUndefined();
  });
});

describe('folder sync status', () => {
  it('one bulk request; a folder the answer does not name stays without sync information', async () => {
    reply = () => ({ status: 200, data: { data: { f1: { is_synced: true, master_chat: { id: 7, name: 'Master' } } } } });
    const folders = await enrichFoldersWithSyncStatus([{ id: 'f1' }, { id: 'f2' }]);
    expect(last()).toMatchObject({ path: '/api/v1/folders/sync-status-bulk', params: { folder_ids: 'f1,f2' } });
    expect(folders).toEqual([{ id: 'f1', is_synced: true, master_chat_id: '7', master_chat_name: 'Master' }, { id: 'f2' }]);
  });

  it('no request for no folders; a failed request leaves the folders as they are', async () => {
    const bulk = vi.fn(getFoldersSyncStatusBulk);
    expect(await enrichFoldersWithSyncStatus([], bulk)).toEqual([]);
    expect(bulk).not.toHaveBeenCalled();
    reply = () => 'network-error';
    expect(await enrichFoldersWithSyncStatus([{ id: 'f1' }])).toEqual([{ id: 'f1' }]);
  });
});
