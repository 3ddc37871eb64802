import { AxiosError } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatGroupPayload, MessageRecord } from '@/api/chat-records';
import { createChatCache, type ChatCache } from '@/model/chat-list/chat-cache-db';
import { createChatModel, type ChatDeps } from './chat';
import { createChatGroupsModel, type ChatGroupsDeps } from '@/model/chat-list/groups';

const at = (minute: number) => new Date(Date.UTC(2025, 0, 1, 12, minute)).toISOString();
const q = (n: number, extra: Partial<MessageRecord> = {}): MessageRecord => ({
  id: `u${n}`,
  role: 'user',
  message_hash: `h${n}`,
  message: `question ${n}`,
  created_at: at(n),
  ...extra,
});

function page(from: number, to: number, extra: Partial<ChatGroupPayload> = {}): ChatGroupPayload {
  const messages: MessageRecord[] = [];
  for (let n = from; n <= to; n += 1) messages.push(q(n));
  return {
    name: ' Team ',
    assistants: [{ id: 'a1', name: 'Nova', settings: { allowed_message_types: ['text_to_text', 'text_to_image'] } }],
    messages,
    has_more: from > 1,
    oldest_message_id: `u${from}`,
    ...extra,
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function httpError(status: number, message?: string) {
  const response = { status, data: message ? { message } : {}, statusText: '', headers: {}, config: {} as never };
  return new AxiosError(`Request failed with status code ${status}`, 'ERR_BAD_REQUEST', undefined, {}, response as never);
}

let clock: number;
let cache: ChatCache;

function setup(overrides: Partial<ChatDeps> = {}) {
  const groups = createChatGroupsModel({
    cache,
    getChatGroups: vi.fn(async () => ({ groups: [{ id: 'c1', name: 'Team' }, { id: 'c2', name: 'Other' }], status: 'success' })),
    getFolders: vi.fn(async () => []),
    enrichFolders: async (f: unknown) => f,
    markChatSeen: vi.fn(async () => undefined),
    deleteChatGroup: vi.fn(async () => undefined),
  } as unknown as ChatGroupsDeps);
  const deps = {
    groups,
    cache,
    getChatGroup: vi.fn(async (id: unknown, query: { before?: unknown } = {}) => (query.before ? page(1, 3) : page(4, 6))),
    getChatGroupSince: vi.fn(async () => [] as MessageRecord[]),
    getChatMembers: vi.fn(async () => []),
    now: () => clock,
    ...overrides,
  } as ChatDeps & { getChatGroup: ReturnType<typeof vi.fn>; getChatGroupSince: ReturnType<typeof vi.fn>; getChatMembers: ReturnType<typeof vi.fn> };
  const chat = createChatModel(deps);
  return { chat, deps, groups, state: () => chat.store.getState() };
}

const hashes = (s: ReturnType<typeof setup>) => s.state().messageOrder;

beforeEach(() => {
  clock = 1_000_000;
  cache = createChatCache({ owner: () => 'ada', persistent: false });
});
afterEach(() => vi.useRealTimers());

describe('opening a chat', () => {
  it('loads the newest page, hydrates the facts and stores the page as snapshot', async () => {
    const s = setup();
    const callback = vi.fn();
    await s.chat.initChat('c1', { callback });
    expect(s.deps.getChatGroup).toHaveBeenCalledWith('c1', { limit: 50 }, expect.objectContaining({ skipErrorToast: true }));
    expect(s.state()).toMatchObject({ status: 'success', loading: false, openChatFreshLoaded: true, groupName: 'Team', hasOlderMessages: true, oldestCursor: 'u4' });
    expect(s.state().message_types).toEqual(['text_to_text', 'text_to_image']);
    expect(hashes(s)).toEqual(['h4', 'h5', 'h6']);
    expect(callback).toHaveBeenCalled();
    expect((await cache.readChat('c1'))?.messages).toHaveLength(3);
  });

  it('a cache read that never answers does not hold back the fresh page', async () => {
    cache = { ...cache, readChat: () => new Promise(() => undefined) };
    const s = setup();
    await s.chat.initChat('c1');
    expect(s.state()).toMatchObject({ status: 'success', openChatFreshLoaded: true });
    expect(hashes(s)).toEqual(['h4', 'h5', 'h6']);
  });

  it('the same chat open and loaded is not loaded again unless forced', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    await s.chat.initChat('c1');
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(1);
    await s.chat.initChat('c1', { force: true });
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(2);
  });

  it('shows the snapshot while the page is on its way', async () => {
    await cache.writeChat('c1', page(1, 2, { name: 'Cached' }));
    const answer = deferred<ChatGroupPayload>();
    const s = setup({ getChatGroup: vi.fn(() => answer.promise) });
    const opening = s.chat.initChat('c1');
    await vi.waitFor(() => expect(s.state().groupName).toBe('Cached'));
    expect(s.state()).toMatchObject({ status: 'idle', loading: true });
    answer.resolve(page(2, 3));
    await opening;
    expect(hashes(s)).toEqual(['h1', 'h2', 'h3']);
    expect(s.state().groupName).toBe('Team');
  });

  it.each([
    ['4 minutes earlier shows it from memory at once', 4 * 60_000, true],
    ['6 minutes earlier ignores the memory', 6 * 60_000, false],
  ])('reopening a chat left %s; the newest page is asked for in any case', async (_, later, fromMemory) => {
    const s = setup();
    await s.chat.initChat('c1');
    s.chat.handlerRequestMessages([q(3)]); // only the memory knows this one
    await s.chat.initChat('c2');
    clock += later;
    const answer = deferred<ChatGroupPayload>();
    s.deps.getChatGroup.mockReturnValueOnce(answer.promise);
    const opening = s.chat.initChat('c1');
    await Promise.resolve();
    expect(s.state().status === 'success' && s.state().messageOrder.includes('h3')).toBe(fromMemory);
    answer.resolve(page(4, 6));
    await opening;
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(3);
  });

  it('a left chat is remembered without the blocks that only this device holds', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    s.chat.upsertLocalBlock({ message_hash: 'optimistic-1', question: { id: 'optimistic-1', optimisticStatus: 'sending', created_at: at(50) }, answers: [] });
    s.chat.upsertLocalBlock({ message_hash: 'queued-q-1', question: { id: 'queued-q-1', optimisticStatus: 'queued', created_at: at(51) }, answers: [] });
    s.chat.clearChat();
    s.deps.getChatGroup.mockReturnValueOnce(new Promise(() => undefined));
    void s.chat.initChat('c1');
    await Promise.resolve();
    expect(hashes(s)).toEqual(['h4', 'h5', 'h6']);
  });

  it('an answer for a chat the user has already left is dropped', async () => {
    const first = deferred<ChatGroupPayload>();
    const s = setup();
    s.deps.getChatGroup.mockReturnValueOnce(first.promise);
    const opening = s.chat.initChat('c1');
    await s.chat.initChat('c2');
    first.resolve(page(1, 1, { name: 'Stale' }));
    await opening;
    expect(s.state()).toMatchObject({ group_id: 'c2', groupName: 'Team' });
    expect(s.deps.getChatGroup.mock.calls[0]![2].signal.aborted).toBe(true);
  });

  it.each([403, 404])('a %s answer removes the chat from the list and its snapshot; with nothing shown it is "unavailable"', async (status) => {
    const s = setup({ getChatGroup: vi.fn(async () => Promise.reject(httpError(status))) });
    await s.groups.initChatGroups();
    await cache.writeChat('c2', page(1, 1));
    await s.chat.initChat('c1');
    expect(s.state()).toMatchObject({ status: 'error', message: 'unavailable', hasLeft: true, loading: false });
    expect(s.groups.getChat('c1')).toBeNull();
    await s.chat.initChat('c2');
    expect(s.state()).toMatchObject({ status: 'idle', hasLeft: true });
    expect(hashes(s)).toEqual(['h1']);
    expect(await cache.readChat('c2')).toBeNull();
  });

  it('another failure keeps what is shown without a word, or shows the service’s message', async () => {
    const s = setup({ getChatGroup: vi.fn(async () => Promise.reject(httpError(500, 'Database unavailable'))) });
    await s.chat.initChat('c1');
    expect(s.state()).toMatchObject({ status: 'error', message: 'Database unavailable' });
    await cache.writeChat('c2', page(1, 1));
    await s.chat.initChat('c2');
    expect(s.state()).toMatchObject({ status: 'idle', message: null, loading: false });
    expect(hashes(s)).toEqual(['h1']);
  });

  it('a chat the user deletes while it is open is cleared', async () => {
    const s = setup();
    await s.groups.initChatGroups();
    await s.chat.initChat('c1');
    expect(await s.groups.deleteGroupFromServer('c1')).toBe(true);
    expect(s.state().group_id).toBeNull();
  });
});

describe('paging', () => {
  it('an older page goes above, moves the cursor, and ends paging when the service has no more', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    expect(await s.chat.loadOlderMessages()).toBe(true);
    expect(s.deps.getChatGroup).toHaveBeenLastCalledWith('c1', { limit: 50, before: 'u4' }, expect.anything());
    expect(hashes(s)).toEqual(['h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
    expect(s.state()).toMatchObject({ hasOlderMessages: false, oldestCursor: 'u1', loadingOlder: false });
    expect(await s.chat.loadOlderMessages()).toBe(false);
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(2);
  });

  it('one older page at a time', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    const a = s.chat.loadOlderMessages();
    expect(await s.chat.loadOlderMessages()).toBe(false);
    await a;
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(2);
  });

  it('jumping to a message loads older pages until it is held, at most 60', async () => {
    let cursor = 1000;
    const s = setup({
      getChatGroup: vi.fn(async (_id: unknown, query: { before?: unknown } = {}) => {
        if (!query.before) return page(1000, 1000);
        cursor -= 1;
        return page(cursor, cursor, { has_more: true });
      }),
    });
    await s.chat.initChat('c1');
    expect(await s.chat.jumpToMessage('u990')).toBe(true);
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(11);
    expect(s.state().jumpingToMessageId).toBeNull();
    expect(await s.chat.jumpToMessage('u1')).toBe(false);
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(71);
  });

  it('a resync asks for what came after the newest held question and merges it in order', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    s.deps.getChatGroupSince.mockResolvedValueOnce([q(7), { ...q(7, { id: 'r7', role: 'assistant', assistant_id: 'a1' }) }]);
    await s.chat.resyncOnForeground();
    expect(s.deps.getChatGroupSince).toHaveBeenCalledWith('c1', 'u6', expect.anything());
    expect(hashes(s)).toEqual(['h4', 'h5', 'h6', 'h7']);
  });

  it('the event stream opening without resuming: a loaded chat reads what came after its newest question', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    s.deps.getChatGroupSince.mockResolvedValueOnce([q(7)]);
    await s.chat.catchUpAfterStreamOpened();
    expect(s.deps.getChatGroupSince).toHaveBeenCalledWith('c1', 'u6', expect.anything());
    expect(hashes(s)).toEqual(['h4', 'h5', 'h6', 'h7']);
  });

  it('the event stream opening while the page is read: after the page, from its newest question, not from a live message merged meanwhile', async () => {
    const reading = deferred<ChatGroupPayload>();
    const s = setup({ getChatGroup: vi.fn(() => reading.promise) });
    const opening = s.chat.initChat('c1');
    await s.chat.catchUpAfterStreamOpened();
    expect(s.deps.getChatGroupSince).not.toHaveBeenCalled();
    // Message 7 was sent between the page's read and the stream's opening; 8 came live.
    s.chat.appendIncomingHumanMessage({ message_hash: 'h8', user_message_uuid: 'u8', message: 'question 8', created_at: at(8) });
    s.deps.getChatGroupSince.mockResolvedValueOnce([q(7), q(8)]);
    reading.resolve(page(4, 6));
    await opening;
    await vi.waitFor(() => expect(hashes(s)).toEqual(['h4', 'h5', 'h6', 'h7', 'h8']));
    expect(s.deps.getChatGroupSince).toHaveBeenCalledWith('c1', 'u6', expect.anything());
  });

  it('no resync while an answer is still being produced', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    s.chat.handlerRequestMessages([{ id: 'r6', role: 'assistant', message_hash: 'h6', assistant_id: 'a1', status: { sys_name: 'in_progress' } }]);
    await s.chat.resyncOnForeground();
    expect(s.deps.getChatGroupSince).not.toHaveBeenCalled();
  });
});

describe('people', () => {
  it('typing shows a nickname for 4.5 s after its last event; the user’s own and other chats are ignored', async () => {
    vi.useFakeTimers();
    const s = setup();
    await s.chat.initChat('c1');
    s.chat.setCurrentUserNickname('ada');
    s.chat.handleTypingEvent('ada', 'c1');
    s.chat.handleTypingEvent('tess', 'c2');
    s.chat.handleTypingEvent('  ', 'c1');
    expect(s.state().typingMembers).toEqual([]);
    s.chat.handleTypingEvent('tess', 'c1');
    vi.advanceTimersByTime(4000);
    s.chat.handleTypingEvent('tess', 'c1');
    vi.advanceTimersByTime(4000);
    expect(s.state().typingMembers).toEqual(['tess']);
    vi.advanceTimersByTime(600);
    expect(s.state().typingMembers).toEqual([]);
  });

  it('a read receipt marks the user’s own messages once, not other people’s', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    s.chat.setCurrentUserNickname('ada');
    s.chat.handlerRequestMessages([q(7, { sender_nickname: 'tess' }), q(8, { sender_nickname: 'ada' })]);
    s.chat.handleMessageSeen('c1', { nickname: 'tess' });
    s.chat.handleMessageSeen('c1', { nickname: 'tess' });
    s.chat.handleMessageSeen('c2', { nickname: 'bob' });
    const seen = (h: string) => (s.state().messages[h]!.question.seen_by ?? []).map((r) => r.nickname);
    expect([seen('h4'), seen('h7'), seen('h8')]).toEqual([['tess'], [], ['tess']]);
  });

  it('a message from the global stream is appended once and moves the chat’s activity', async () => {
    const s = setup();
    await s.groups.initChatGroups();
    await s.chat.initChat('c1');
    const event = { message_hash: 'h9', user_message_uuid: 'u9', message: 'hi', sender_nickname: 'tess', created_at: at(9) };
    expect(s.chat.appendIncomingHumanMessage(event)).toBe(true);
    expect(s.chat.appendIncomingHumanMessage(event)).toBe(false);
    expect(hashes(s)).toEqual(['h4', 'h5', 'h6', 'h9']);
    expect(s.state().messages.h9!.question).toMatchObject({ id: 'u9', message_type_id: 1 });
    expect(s.groups.getChat('c1')!.updated_at).toBe(at(9));
  });

  it('members of a shared chat: only those with id and name who are active or invited', async () => {
    const s = setup({
      getChatMembers: vi.fn(async () => [
        { user_id: 1, username: 'ada', status: 'active' },
        { user_id: 2, username: 'tess', status: 'pending' },
        { user_id: 3, username: 'gone', status: 'removed' },
        { user_id: 4, username: '', status: 'active' },
      ]),
    });
    s.deps.getChatGroup.mockResolvedValueOnce(page(4, 6, { has_active_members: true }));
    await s.chat.initChat('c1');
    await vi.waitFor(() => expect(s.state().chatMembers.map((m) => m.username)).toEqual(['ada', 'tess']));
  });
});

describe('typing signal and debates', () => {
  it('only shared and direct chats send it, at most once per 2.5 s', async () => {
    const postTypingSignal = vi.fn(async () => undefined);
    const s = setup({ postTypingSignal });
    await s.chat.initChat('c1');
    expect(s.chat.signalTyping()).toBe(false);
    await s.chat.initChat('c2');
    s.chat.hydrateFromGroupPayload({ is_dm: true });
    const sent = [0, 1000, 2400, 2500, 3000, 5100].map((ms) => {
      clock = 1_000_000 + ms;
      return s.chat.signalTyping();
    });
    expect(sent).toEqual([true, false, false, true, false, true]);
    expect(postTypingSignal).toHaveBeenCalledWith('c2');
  });

  it('a debate is refreshed every 2 s until it has settled on two refreshes in a row', async () => {
    vi.useFakeTimers();
    const s = setup();
    const states = ['running', 'complete', 'complete', 'complete'];
    s.deps.getChatGroup.mockImplementation(async () => page(4, 6, { mode: 'debate', debate_status: states.shift() ?? 'complete' }));
    await s.chat.initChat('c1');
    for (let i = 0; i < 5; i += 1) await vi.advanceTimersByTimeAsync(2000);
    // The opening (running), then two refreshes that find it complete; none after.
    expect(s.deps.getChatGroup).toHaveBeenCalledTimes(3);
    expect(s.state().debateStatus).toBe('complete');
  });
});

describe('assistants and message types', () => {
  it('types come from assistants that can answer; a selected type no longer offered moves to the first', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    expect(s.chat.setMessageType('text_to_image')).toBe(true);
    s.chat.handlerRequestAssistants([
      { id: 'a1', status: { sys_name: 'inactive' } },
      { id: 'a2', name: 'Lens', allowed_message_types: [' IMAGE_TO_TEXT ', 'bogus'] },
    ]);
    expect(s.state().message_types).toEqual(['image_to_text']);
    expect(s.state().messageType).toBe('image_to_text');
    expect(s.chat.setMessageType('text_to_text')).toBe(false);
  });

  it('an assistant edited elsewhere: new name and handle, same state', async () => {
    const s = setup();
    await s.chat.initChat('c1');
    s.chat.handlerRequestAssistants([{ id: 'a1', status: { sys_name: 'active' } }]);
    s.chat.mergeAssistantFromCatalogUpdate({ id: 'a1', name: 'Nova Pro', status: { sys_name: 'deleted' }, settings: { local_model_id: 'qwen' } });
    expect(s.state().assistants[0]).toMatchObject({ name: 'Nova Pro', sys_name: 'nova_pro', status: { sys_name: 'active' }, settings: { local_model_id: 'qwen' } });
  });
});

describe('flash and selection', () => {
  it('a flash lasts 1.6 s and a new one replaces it', () => {
    vi.useFakeTimers();
    const s = setup();
    s.chat.flashMessage('m1');
    vi.advanceTimersByTime(1000);
    s.chat.flashMessage('m2');
    vi.advanceTimersByTime(1000);
    expect(s.state().flashMessageId).toBe('m2');
    vi.advanceTimersByTime(600);
    expect(s.state().flashMessageId).toBeNull();
  });

  it('placeholders cannot be selected; deselecting the last message leaves selection mode', () => {
    const s = setup();
    expect(s.chat.enterSelectionModeWithMessage('placeholder-h1')).toBe(false);
    s.chat.enterSelectionModeWithMessage('u1');
    s.chat.toggleMessageSelection('u2');
    s.chat.toggleMessageSelection('u1');
    expect(s.state()).toMatchObject({ selectionMode: true, selectedMessageIds: ['u2'] });
    s.chat.toggleMessageSelection('u2');
    expect(s.state()).toMatchObject({ selectionMode: false, selectedMessageIds: [] });
  });
});
