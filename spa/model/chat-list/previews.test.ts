import { describe, expect, it } from 'vitest';
import { createStore } from 'zustand/vanilla';
import type { MessageRecord } from '../../api/chat-records';
import { createChatCache } from '@/model/chat-list/chat-cache-db';
import type { ChatModelApi } from '@/model/chat/chat';
import { createChatPreviews } from './previews';

const at = (minute: number) => new Date(Date.UTC(2025, 0, 1, 12, minute)).toISOString();
const question = (hash: string, minute: number, message: string, extra: Partial<MessageRecord> = {}): MessageRecord => ({
  id: `u-${hash}`, role: 'user', message_hash: hash, message, created_at: at(minute), ...extra,
});
const answer = (hash: string, minute: number, message: string): MessageRecord => ({
  id: `r-${hash}`, role: 'assistant', message_hash: hash, message, created_at: at(minute), assistant: { id: 'a1', name: 'Echo' },
});

function setup() {
  const chatStore = createStore(() => ({ group_id: null as string | null, messages: {} as Record<string, unknown>, messageOrder: [] as string[] }));
  const cache = createChatCache({ owner: () => 'ada', persistent: false });
  const previews = createChatPreviews({ cache, chat: { store: chatStore } as unknown as ChatModelApi, ownNickname: () => 'ada' });
  const open = (id: string, blocks: Array<{ hash: string; question: MessageRecord; answers: MessageRecord[] }>) =>
    chatStore.setState({
      group_id: id,
      messages: Object.fromEntries(blocks.map((b) => [b.hash, { message_hash: b.hash, question: b.question, answers: b.answers }])),
      messageOrder: blocks.map((b) => b.hash),
    });
  return { previews, cache, open, preview: (id: string) => previews.store.getState().previews[id] };
}

describe('chat list previews', () => {
  it('the open chat gives its newest message as plain text: an answer names its assistant, the own question reads as the user', () => {
    const s = setup();
    s.open('c1', [{ hash: 'h1', question: question('h1', 1, 'What is **bold**?'), answers: [answer('h1', 2, '# Bold\n\nIt is `strong` text.')] }]);
    expect(s.preview('c1')).toMatchObject({ text: 'Bold It is strong text.', author: 'Echo' });

    s.open('c1', [
      { hash: 'h1', question: question('h1', 1, 'first'), answers: [answer('h1', 2, 'reply')] },
      { hash: 'h2', question: question('h2', 3, 'a *new* question'), answers: [] },
    ]);
    expect(s.preview('c1')).toMatchObject({ text: 'a new question', author: null });
  });

  it('a message announced live replaces an older preview, never a newer one; the own nickname reads as the user', () => {
    const s = setup();
    s.previews.offerMessage('c2', { text: 'hello from tess', author: 'tess', at: at(5) });
    s.previews.offerMessage('c2', { text: 'stale', author: 'tess', at: at(4) });
    expect(s.preview('c2')).toMatchObject({ text: 'hello from tess', author: 'tess' });
    s.previews.offerMessage('c2', { text: 'mine', author: 'ada', at: at(6) });
    expect(s.preview('c2')).toMatchObject({ text: 'mine', author: null });
  });

  it('a chat opened before takes its preview from the cached page, newest message first', async () => {
    const s = setup();
    await s.cache.writeChat('c3', { messages: [answer('h2', 9, 'the last answer'), question('h1', 1, 'old'), question('h2', 8, 'q')] });
    await s.previews.seedFromCache(['c3', 'c4']);
    expect(s.preview('c3')).toMatchObject({ text: 'the last answer', author: 'Echo' });
    expect(s.preview('c4')).toBeUndefined();
  });
});
