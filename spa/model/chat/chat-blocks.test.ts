import { describe, expect, it } from 'vitest';
import type { AssistantRecord, MessageRecord } from '@/api/chat-records';
import { deriveMentionHandle, mentionHandle } from '@/api/chat-records';
import { addBlock, isVisibleBlock, mergeMessages, pinnedMessages, pinPreview, type Block, type BlockContent } from './chat-blocks';

const EMPTY: BlockContent = { messages: {}, messageOrder: [] };
const nova: AssistantRecord = { id: 'a1', name: 'Nova' };
const atlas: AssistantRecord = { id: 'a2', name: 'Atlas' };
const assistants = [nova, atlas];

const at = (minute: number) => new Date(Date.UTC(2025, 0, 1, 12, minute)).toISOString();
const question = (n: number, extra: Partial<MessageRecord> = {}): MessageRecord => ({
  id: `u${n}`,
  role: 'user',
  message_hash: `h${n}`,
  message: `question ${n}`,
  created_at: at(n * 2),
  ...extra,
});
const answer = (n: number, assistant: AssistantRecord, extra: Partial<MessageRecord> = {}): MessageRecord => ({
  id: `r${n}-${String(assistant.id)}`,
  role: 'assistant',
  message_hash: `h${n}`,
  assistant_id: assistant.id,
  message: `answer ${n}`,
  status: { sys_name: 'success' },
  created_at: at(n * 2 + 1),
  ...extra,
});
const merge = (content: BlockContent, messages: MessageRecord[]) => mergeMessages(content, messages, assistants);

describe('merging messages', () => {
  it('an answer before its question gets a placeholder question, which the question fills later', () => {
    const first = merge(EMPTY, [answer(1, nova)]);
    expect(first.messageOrder).toEqual(['h1']);
    expect(first.messages.h1!.question.id).toBe('placeholder-h1');
    expect(first.messages.h1!.answers[0]!.assistant).toBe(nova);
    const second = merge(first, [question(1)]);
    expect(second.messageOrder).toEqual(['h1']);
    expect(second.messages.h1!.question).toMatchObject({ id: 'u1', message: 'question 1' });
    expect(second.messages.h1!.answers).toHaveLength(1);
  });

  it('one answer per assistant: a later record of the same assistant replaces, another assistant adds', () => {
    const held = merge(EMPTY, [question(1), answer(1, nova, { message: '', status: { sys_name: 'in_progress' } })]);
    expect(held.messages.h1!.answers[0]!.is_typing).toBe(true);
    const next = merge(held, [answer(1, nova, { id: 'other-record' }), answer(1, atlas)]);
    expect(next.messages.h1!.answers.map((a) => [a.assistant_id, a.message, a.is_typing])).toEqual([
      ['a1', 'answer 1', false],
      ['a2', 'answer 1', false],
    ]);
  });

  it('answers are ordered by time; held citations survive a record without them', () => {
    const held = merge(EMPTY, [question(1), answer(1, atlas, { created_at: at(5), citations: [{ url: 'https://a.test' }] })]);
    const next = merge(held, [answer(1, nova, { created_at: at(3) }), answer(1, atlas, { created_at: at(5), citations: [], message: 'edited' })]);
    expect(next.messages.h1!.answers.map((a) => a.assistant_id)).toEqual(['a1', 'a2']);
    expect(next.messages.h1!.answers[1]).toMatchObject({ message: 'edited', citations: [{ url: 'https://a.test' }] });
  });

  it('an unknown assistant is named after the answer', () => {
    const content = merge(EMPTY, [answer(1, { id: 'gone' }, { assistant_name: '  Old helper ' }), answer(2, { id: 'x' }, { assistant_id: null, assistant_name: ' ' })]);
    expect(content.messages.h1!.answers[0]!.assistant).toEqual({ id: 'gone', name: 'Old helper' });
    expect(content.messages.h2!.answers[0]!.assistant).toEqual({ id: 'assistant', name: 'Assistant' });
  });

  it('an unchanged question keeps its identity, so screens do not redraw it', () => {
    const held = merge(EMPTY, [question(1, { reactions: [{ emoji: '👍', count: 1 }] })]);
    const again = merge(held, [question(1, { reactions: [{ emoji: '👍', count: 1 }] })]);
    expect(again.messages.h1!.question).toBe(held.messages.h1!.question);
  });

  describe('order', () => {
    const newest = merge(EMPTY, [question(5), answer(5, nova), question(6), answer(6, nova)]);

    it.each<[string, MessageRecord[], string[]]>([
      ['an older page goes above what is held', [question(3), answer(3, nova), question(4)], ['h3', 'h4', 'h5', 'h6']],
      ['a newer message goes below', [question(7)], ['h5', 'h6', 'h7']],
      [
        'a resync with more history than held puts the older messages above, the newer below',
        [question(2), question(4), question(5), question(6), question(8)],
        ['h2', 'h4', 'h5', 'h6', 'h8'],
      ],
      ['an incoming list in any order is ordered by time', [question(9), question(1), question(7)], ['h1', 'h5', 'h6', 'h7', 'h9']],
    ])('%s', (_, incoming, order) => {
      expect(merge(newest, incoming).messageOrder).toEqual(order);
    });

    it('blocks that exist only on this device stay last', () => {
      const withSending = addBlock(newest, { message_hash: 'optimistic-1', question: { id: 'optimistic-1', optimisticStatus: 'sending', created_at: at(100) }, answers: [] });
      expect(merge(withSending, [question(7)]).messageOrder).toEqual(['h5', 'h6', 'h7', 'optimistic-1']);
    });
  });

  it('quoted messages are resolved among everything loaded, by id, uuid or job id', () => {
    const content = merge(EMPTY, [
      question(1, { uuid: 'uuid-1' }),
      answer(1, nova, { network_response_id: 77 }),
      question(2, { selected_message_uuids: [' uuid-1 ', 77, 'missing', null] }),
    ]);
    expect(content.messages.h2!.question.selected_messages!.map((m) => m.id)).toEqual(['u1', 'r1-a1']);
  });
});

describe('visible blocks', () => {
  const block = (q: Partial<MessageRecord>, answers: Array<Partial<MessageRecord>>): Block => ({
    message_hash: 'h',
    question: { id: 'u', role: 'user', ...q },
    answers: answers.map((a, i) => ({ id: `r${i}`, role: 'assistant', ...a })),
  });
  it.each<[string, Block, boolean]>([
    ['a block without answers is shown', block({}, []), true],
    ['a block whose only answer is in state deleted is hidden', block({}, [{ status: { sys_name: 'deleted' } }]), false],
    ['a block whose only answer is removed is hidden', block({}, [{ deleted_at: at(1) }]), false],
    ['one living answer among removed ones shows it', block({}, [{ deleted_at: at(1) }, { status: { sys_name: 'success' } }]), true],
    ['a removed question hides the block', block({ deleted_at: at(1) }, [{}]), false],
    ['a question whose text was removed stays as a tombstone', block({ deleted_at: at(1), content_deleted_at: at(1) }, []), true],
    ['a system event is shown even with a deleted answer', block({ system_event: 'contact_removed' }, [{ status: { sys_name: 'deleted' } }]), true],
    ['a fork context is shown', block({ fork_context: true }, [{ deleted_at: at(1) }]), true],
  ])('%s', (_, b, shown) => {
    expect(isVisibleBlock(b)).toBe(shown);
  });
});

describe('mention handles', () => {
  it.each([
    ['Code Helper', 'code_helper'],
    ['GPT-4o (fast)', 'gpt_4o_fast_'],
    ['  Élan vital ', '_élan_vital_'],
    ['Ассистент №1', 'ассистент_1'],
    ['already_snake', 'already_snake'],
  ])('%s → %s', (name, handle) => {
    expect(deriveMentionHandle(name)).toBe(handle);
  });

  it('an assistant’s own sys_name wins over its name', () => {
    expect(mentionHandle({ name: 'Code Helper', sys_name: 'coder' })).toBe('coder');
    expect(mentionHandle({ name: 'Code Helper', sys_name: ' ' })).toBe('code_helper');
  });
});

describe('pins', () => {
  it('loaded pins and server pins of unloaded messages, newest pin first, placeholders and provisional ones left out', () => {
    let content = merge(EMPTY, [
      question(1, { pinned: at(10), sender_nickname: 'tess', message: 'hello\n\n  world' }),
      answer(1, nova, { pinned: at(30) }),
      answer(2, nova, { pinned: at(5) }),
    ]);
    content = addBlock(content, { message_hash: 'optimistic-1', question: { id: 'optimistic-1', pinned: at(40) }, answers: [] });
    const pins = pinnedMessages(content, [
      { id: 'u1', kind: 'user', pinned_at: at(10) },
      { id: 'far', kind: 'assistant', author: 'Atlas', preview: 'old', pinned_at: at(20) },
    ]);
    expect(pins.map((p) => [p.id, p.kind, p.author])).toEqual([
      ['r1-a1', 'assistant', 'Nova'],
      ['far', 'assistant', 'Atlas'],
      ['u1', 'user', 'tess'],
      ['r2-a1', 'assistant', 'Nova'],
    ]);
    expect(pins[2]!.preview).toBe('hello world');
  });

  it('previews collapse white space and stop at 120 characters', () => {
    expect(pinPreview(`  ${'word '.repeat(40)}`)).toHaveLength(120);
  });
});
