import { describe, expect, it, vi } from 'vitest';
import type { ChatGroup, FolderRecord } from '@/api/chat-records';
import { createChatCache } from './chat-cache-db';
import { createChatGroupsModel, type ChatGroupsDeps } from './groups';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const research: FolderRecord = { id: 'f1', name: 'Research', sort_order: 0, unread_count: 5 };
const serverList: ChatGroup[] = [
  { id: 'c1', name: 'One', updated_at: '2025-06-01T10:00:00Z', unread_count: 2, folder: research },
  { id: 'c2', name: 'Two', updated_at: '2025-06-02T10:00:00Z', unread_count: 1, child_chats: [{ id: 'c3', name: 'Fork' }] },
];

function setup(overrides: Partial<ChatGroupsDeps> = {}) {
  const cache = createChatCache({ owner: () => 'ada', persistent: false });
  const deps = {
    cache,
    getChatGroups: vi.fn(async () => ({ groups: serverList, status: 'success' })),
    getFolders: vi.fn(async () => [research]),
    enrichFolders: vi.fn(async (folders: FolderRecord[]) => folders.map((f) => ({ ...f, is_synced: true }))),
    getFolderSyncStatus: vi.fn(),
    pinChatGroup: vi.fn(async (id) => ({ id, pinned: '2025-06-03T00:00:00Z' })),
    unpinChatGroup: vi.fn(async (id) => ({ id, pinned: null })),
    deleteChatGroup: vi.fn(async () => undefined),
    forgetChat: vi.fn(async () => undefined),
    updateChatGroup: vi.fn(async (id, input) => ({ id, name: input.name })),
    attachChatToFolder: vi.fn(async () => research),
    detachChatFromFolder: vi.fn(async () => undefined),
    markChatSeen: vi.fn(async () => undefined),
    ...overrides,
  } as ChatGroupsDeps;
  const model = createChatGroupsModel(deps);
  return { model, deps, cache, state: () => model.store.getState() };
}

async function loaded(overrides: Partial<ChatGroupsDeps> = {}) {
  const s = setup(overrides);
  await s.model.initChatGroups();
  return s;
}

describe('loading the list', () => {
  it('shows the snapshot at once, then the service’s list, which becomes the next snapshot', async () => {
    const answer = deferred<{ groups: ChatGroup[]; status: string }>();
    const { model, cache, state } = setup({ getChatGroups: vi.fn(() => answer.promise) });
    await cache.writeChatList({ groups: [{ id: 'old', name: 'Cached' }], folders: [] });
    const done = model.initChatGroups();
    await vi.waitFor(() => expect(state().source).toBe('snapshot'));
    expect(state()).toMatchObject({ loading: true, groups: [{ name: 'Cached' }] });
    answer.resolve({ groups: serverList, status: 'success' });
    expect(await done).toBe(true);
    expect(state()).toMatchObject({ loading: false, source: 'server', status: 'success', groups: serverList });
    expect(state().foldersCatalog).toEqual([{ ...research, is_synced: true }]);
    await vi.waitFor(async () => expect((await cache.readChatList())?.groups).toEqual(serverList));
  });

  it('a failed load keeps the shown list and records status and message', async () => {
    const failure = Object.assign(new Error('Request failed'), { isAxiosError: true, response: { status: 503, data: { message: 'Down for maintenance' } } });
    const { model, cache, state } = setup({ getChatGroups: vi.fn(async () => Promise.reject(failure)) });
    await cache.writeChatList({ groups: [{ id: 'old', name: 'Cached' }], folders: [] });
    expect(await model.initChatGroups()).toBe(false);
    expect(state()).toMatchObject({ loading: false, groups: [{ name: 'Cached' }], status: '503', message: 'Down for maintenance' });
  });

  it('a failed folder request counts as no folders; calls during a load share it', async () => {
    const { model, deps, state } = setup({ getFolders: vi.fn(async () => Promise.reject(new Error('nope'))) });
    const [a, b] = [model.initChatGroups(), model.initChatGroups()];
    expect(await a).toBe(true);
    expect(await b).toBe(true);
    expect(deps.getChatGroups).toHaveBeenCalledTimes(1);
    expect(state().foldersCatalog).toEqual([]);
  });

  it('an answer that arrives after a reset (sign-out) is dropped', async () => {
    const answer = deferred<{ groups: ChatGroup[]; status: string }>();
    const { model, state } = setup({ getChatGroups: vi.fn(() => answer.promise) });
    const done = model.initChatGroups();
    model.reset();
    answer.resolve({ groups: serverList, status: 'success' });
    expect(await done).toBe(false);
    expect(state().groups).toEqual([]);
  });
});

describe('the event stream opening without resuming', () => {
  it('a list never read is left to its first read; a loaded list is read again; a list being read, again after that read', async () => {
    const idle = setup();
    expect(await idle.model.catchUpAfterStreamOpened()).toBe(false);
    expect(idle.deps.getChatGroups).not.toHaveBeenCalled();

    const done = await loaded();
    await done.model.catchUpAfterStreamOpened();
    expect(done.deps.getChatGroups).toHaveBeenCalledTimes(2);

    const answer = deferred<{ groups: ChatGroup[]; status: string }>();
    const reading = setup({ getChatGroups: vi.fn().mockReturnValueOnce(answer.promise).mockResolvedValue({ groups: [serverList[1]!], status: 'success' }) });
    void reading.model.initChatGroups();
    const caughtUp = reading.model.catchUpAfterStreamOpened();
    answer.resolve({ groups: serverList, status: 'success' });
    expect(await caughtUp).toBe(true);
    expect(reading.deps.getChatGroups).toHaveBeenCalledTimes(2);
    expect(reading.state().groups).toEqual([serverList[1]]);
  });
});

describe('mutations', () => {
  const mutations: Array<[string, (m: ReturnType<typeof setup>['model']) => Promise<unknown>, keyof ChatGroupsDeps]> = [
    ['pin', (m) => m.pinGroup('c1'), 'pinChatGroup'],
    ['unpin', (m) => m.unpinGroup('c1'), 'unpinChatGroup'],
    ['delete', (m) => m.deleteGroupFromServer('c1'), 'deleteChatGroup'],
    ['forget', (m) => m.forgetGroupFromServer('c1'), 'forgetChat'],
    ['update', (m) => m.updateGroupFromServer('c1', { name: 'New' }), 'updateChatGroup'],
    ['detach', (m) => m.detachChatFromFolder('c1', 'f1'), 'detachChatFromFolder'],
  ];

  it.each(mutations)('%s is refused without a request while another mutation runs', async (_, run, request) => {
    const { model, deps } = await loaded();
    const slow = deferred<ChatGroup>();
    const other = deps.attachChatToFolder as ReturnType<typeof vi.fn>;
    other.mockReturnValueOnce(slow.promise);
    const first = model.attachChatToFolder('c2', 'f1', research);
    expect(await run(model)).toBeFalsy();
    expect(deps[request]).not.toHaveBeenCalled();
    slow.resolve(research);
    expect(await first).toBe(true);
  });

  it('nothing is mutated while the list loads', async () => {
    const { model, deps } = setup({ getChatGroups: vi.fn(() => new Promise<never>(() => undefined)) });
    void model.initChatGroups();
    expect(await model.pinGroup('c1')).toBe(false);
    expect(deps.pinChatGroup).not.toHaveBeenCalled();
  });

  it('a failure yields false, leaves the list as it was and releases the marks', async () => {
    const { model, state } = await loaded({ pinChatGroup: vi.fn(async () => Promise.reject(new Error('500'))) });
    const before = state().groups;
    const running = model.pinGroup('c1');
    expect(state()).toMatchObject({ frozen: true, chatMutationInFlightIds: ['c1'] });
    expect(await running).toBe(false);
    expect(state()).toMatchObject({ frozen: false, chatMutationInFlightIds: [] });
    expect(state().groups).toBe(before);
  });

  it('pin replaces the chat with the answer', async () => {
    const { model, state } = await loaded();
    expect(await model.pinGroup('c1')).toBe(true);
    expect(model.getChat('c1')).toMatchObject({ name: 'One', pinned: '2025-06-03T00:00:00Z' });
    expect(state().groups).toHaveLength(2);
  });

  it('delete removes the chat, also among another chat’s forks, and tells the listeners', async () => {
    const { model, state } = await loaded();
    const removed: string[] = [];
    model.subscribeChatDeleted((id) => removed.push(id));
    expect(await model.deleteGroupFromServer('c3')).toBe(true);
    expect(state().groups.find((c) => c.id === 'c2')!.child_chats).toEqual([]);
    expect(removed).toEqual(['c3']);
  });
});

describe('counters and activity', () => {
  it.each([
    ['a count', { unread_count: 4 }, 4],
    ['a negative count', { unread_count: -3 }, 0],
    ['no count', {}, 0],
  ])('unread change with %s', async (_, change, expected) => {
    const { model } = await loaded();
    model.handleUnreadChanged({ chat_id: 'c2', ...change });
    expect(model.getChat('c2')!.unread_count).toBe(expected);
  });

  it('a folder’s unread count changes in the catalogue and in the copies its chats hold', async () => {
    const { model, state } = await loaded();
    model.handleUnreadChanged({ chat_id: 'c1', unread_count: 0, folder_id: 'f1', folder_unread_count: 7 });
    expect(state().foldersCatalog[0]!.unread_count).toBe(7);
    expect(model.getChat('c1')!.folder!.unread_count).toBe(7);
    expect(model.totalUnreadCount()).toBe(1);
  });

  it('marking a chat seen zeroes it and lowers its folder by its former count, then tells the service', async () => {
    const { model, deps } = await loaded();
    model.markChatSeen('c1');
    expect(model.getChat('c1')).toMatchObject({ unread_count: 0, folder: { unread_count: 3 } });
    expect(model.getFolderById('f1')!.unread_count).toBe(3);
    expect(deps.markChatSeen).toHaveBeenCalledWith('c1');
  });

  it.each([
    ['a later time moves it', '2025-06-05T00:00:00Z', '2025-06-05T00:00:00Z'],
    ['an earlier time does not', '2025-05-01T00:00:00Z', '2025-06-02T10:00:00Z'],
    ['an unparsable time is ignored', 'soon', '2025-06-02T10:00:00Z'],
  ])('activity: %s', async (_, time, expected) => {
    const { model } = await loaded();
    model.bumpGroupUpdatedAtIfNewer('c2', time);
    expect(model.getChat('c2')!.updated_at).toBe(expected);
  });

  it('list listeners hear every change of the list', async () => {
    const { model } = await loaded();
    const heard = vi.fn();
    model.subscribeGroupsListChanged(heard);
    model.bumpGroupUpdatedAtIfNewer('c2', '2025-07-01T00:00:00Z');
    model.setSearch('x');
    expect(heard).toHaveBeenCalledTimes(1);
  });
});
