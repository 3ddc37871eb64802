import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatGroupPayload, MessageRecord } from '@/api/chat-records';
import { boundPayload, createChatCache, type ChatCache } from './chat-cache-db';

let user: string | null;
let clock: number;

beforeEach(() => {
  vi.stubGlobal('indexedDB', new IDBFactory());
  user = 'ada';
  clock = 1_000;
});
afterEach(() => vi.unstubAllGlobals());

function cache(options: { maxChats?: number; maxMessages?: number } = {}): ChatCache {
  return createChatCache({ owner: () => user, now: () => clock++, ...options });
}

/** `blocks` blocks of one question and `answers` answers each, oldest first. */
function page(blocks: number, answers = 1): ChatGroupPayload {
  const messages: MessageRecord[] = [];
  for (let b = 0; b < blocks; b += 1) {
    const time = (s: number) => new Date(Date.UTC(2025, 0, 1, 0, b, s)).toISOString();
    messages.push({ id: `u${b}`, role: 'user', message_hash: `h${b}`, message: `q${b}`, created_at: time(0) });
    for (let a = 0; a < answers; a += 1) {
      messages.push({ id: `r${b}-${a}`, role: 'assistant', message_hash: `h${b}`, assistant_id: `as${a}`, created_at: time(a + 1) });
    }
  }
  return { name: 'Chat', messages, has_more: false, oldest_message_id: 'u0' };
}

describe('chat snapshots', () => {
  it('keeps only the most recently written chats', async () => {
    const c = cache({ maxChats: 3 });
    for (const id of ['c1', 'c2', 'c3', 'c4']) await c.writeChat(id, page(1));
    expect(await c.readChat('c1')).toBeNull();
    for (const id of ['c2', 'c3', 'c4']) expect(await c.readChat(id)).not.toBeNull();
    // Writing c2 again makes it the newest: c3 is the next to go.
    await c.writeChat('c2', page(1));
    await c.writeChat('c5', page(1));
    expect(await c.readChat('c3')).toBeNull();
    expect(await c.readChat('c2')).not.toBeNull();
  });

  it('each chat keeps its newest whole blocks, and the cursor then points into what is kept', async () => {
    const c = cache({ maxMessages: 5 });
    await c.writeChat('c1', page(4, 1)); // 8 messages in 4 blocks of 2
    const kept = (await c.readChat('c1'))!;
    expect(kept.messages!.map((m) => m.id)).toEqual(['u2', 'r2-0', 'u3', 'r3-0']);
    expect(kept).toMatchObject({ has_more: true, oldest_message_id: 'u2' });
  });

  it('a chat list snapshot and chats belong to the user who wrote them', async () => {
    const c = cache();
    await c.writeChatList({ groups: [{ id: 'c1', name: 'ada’s' }], folders: [] });
    await c.writeChat('c1', page(1));
    user = 'tess';
    expect(await c.readChatList()).toBeNull();
    expect(await c.readChat('c1')).toBeNull();
    user = null;
    await c.writeChat('c2', page(1));
    user = 'ada';
    expect((await c.readChatList())!.groups[0]!.name).toBe('ada’s');
    expect(await c.readChat('c2')).toBeNull();
  });

  it('clear removes every snapshot; delete removes one', async () => {
    const c = cache();
    await c.writeChatList({ groups: [], folders: [] });
    await c.writeChat('c1', page(1));
    await c.writeChat('c2', page(1));
    await c.deleteChat('c1');
    expect(await c.readChat('c1')).toBeNull();
    expect(await c.readChat('c2')).not.toBeNull();
    await c.clear();
    expect(await c.readChat('c2')).toBeNull();
    expect(await c.readChatList()).toBeNull();
  });

  it('survives a new page load: the snapshots are in IndexedDB', async () => {
    await cache().writeChat('c1', page(2));
    expect((await cache().readChat('c1'))!.messages).toHaveLength(4);
  });

  it('without IndexedDB it still works for the page’s life', async () => {
    vi.stubGlobal('indexedDB', undefined);
    const c = cache();
    await c.writeChat('c1', page(1));
    expect((await c.readChat('c1'))!.messages).toHaveLength(2);
  });
});

describe('a full database', () => {
  it('is emptied and the write tried again, instead of failing for good', async () => {
    const c = cache();
    await c.writeChat('old', page(1));
    const quota = Object.assign(new Error('full'), { name: 'QuotaExceededError' });
    const put = vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementationOnce(() => {
      throw quota;
    });
    await c.writeChat('new', page(1));
    put.mockRestore();
    expect(await c.readChat('old')).toBeNull();
    expect(await c.readChat('new')).not.toBeNull();
  });
});

describe('boundPayload', () => {
  it('never keeps provisional messages', () => {
    const payload = page(1);
    payload.messages!.push({ id: 'optimistic-1', role: 'user', message_hash: 'optimistic-1', optimisticStatus: 'sending' });
    payload.messages!.push({ id: 'q', role: 'user', message_hash: 'queued-q-1', created_at: '2025-01-02T00:00:00Z' });
    expect(boundPayload(payload).messages!.map((m) => m.id)).toEqual(['u0', 'r0-0']);
  });

  it('a page within the bound is kept as it is', () => {
    const payload = page(2);
    expect(boundPayload(payload, 4)).toBe(payload);
  });
});
