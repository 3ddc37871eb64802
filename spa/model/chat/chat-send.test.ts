import { afterEach, describe, expect, it } from 'vitest';
import type { MessageRecord } from '@/api/chat-records';
import { ChatModel } from './chat';
import { LocalJobs, pendingLocalAnswers } from './chat-send';

const local = { id: 'loc', name: 'Local Qwen', settings: { local_model_id: 'qwen2.5-7b' } };
const answer = (id: string, extra: Partial<MessageRecord> = {}): MessageRecord => ({
  id,
  role: 'assistant',
  assistant: local,
  status: { sys_name: 'in_progress' },
  ...extra,
});
const block = (hash: string, question: Partial<MessageRecord>, answers: MessageRecord[]) => ({
  message_hash: hash,
  question: { id: `q-${hash}`, role: 'user', message_hash: hash, ...question },
  answers,
});

afterEach(() => ChatModel.reset());

describe('local answers left pending in a reopened chat', () => {
  it("offers this user's pending local answers, not other people's, finished ones or service assistants'", () => {
    ChatModel.setCurrentUserNickname('ada');
    const blocks = [
      block('h1', {}, [answer('mine')]),
      block('h2', { sender_nickname: 'ada' }, [answer('mine-named')]),
      block('h3', { sender_nickname: 'tess' }, [answer('tess')]),
      block('h4', {}, [answer('done', { status: { sys_name: 'success' } }), answer('cloud', { assistant: { id: 'echo', name: 'Echo' } })]),
    ];
    ChatModel.store.setState({
      group_id: 'c1',
      messages: Object.fromEntries(blocks.map((b) => [b.message_hash, b])),
      messageOrder: blocks.map((b) => b.message_hash),
    });
    expect(pendingLocalAnswers()).toEqual([
      { uuid: 'mine', hash: 'h1' },
      { uuid: 'mine-named', hash: 'h2' },
    ]);
    // One already running on this page is not offered again.
    LocalJobs.store.setState({ inFlight: ['mine'], running: 'mine' });
    expect(pendingLocalAnswers().map((a) => a.uuid)).toEqual(['mine-named']);
    LocalJobs.store.setState({ inFlight: [], running: null });
  });
});
