import { describe, expect, it } from 'vitest';
import type { MessageRecord } from '@/api/chat-records';
import {
  applyAnswerEvent,
  isBlockComplete,
  markActiveAnswersFailed,
  markCutAnswers,
  markStopped,
  readAnswerEvent,
} from './answer-events';
import type { Block } from './chat-blocks';

const answer = (id: string, extra: Partial<MessageRecord> = {}): MessageRecord => ({
  id,
  role: 'assistant',
  message_hash: 'h1',
  assistant_id: `as-${id}`,
  status: { sys_name: 'in_progress' },
  message: '',
  ...extra,
});
const block = (...answers: MessageRecord[]): Block => ({
  message_hash: 'h1',
  question: { id: 'u1', role: 'user', message_hash: 'h1', message: 'Hi' },
  answers,
});
const state = (a: MessageRecord) => (a.status as { sys_name?: string } | undefined)?.sys_name;
const apply = (b: Block, data: unknown) => {
  const event = readAnswerEvent(data);
  if (!event) throw new Error('no event');
  return applyAnswerEvent(b, event);
};

describe('reading an answer stream event', () => {
  it.each([
    ['a plain typed event', { type: 'stream_chunk', data: { network_response_id: 7, delta: 'x' } }, 'stream_chunk', '7'],
    ['the payload as JSON text', JSON.stringify({ type: 'stream_chunk', data: { network_response_id: 7, delta: 'x' } }), 'stream_chunk', '7'],
    ['data inside data', { type: 'stream_chunk', data: { data: { data: { network_response_id: 7, delta: 'x' } } } }, 'stream_chunk', '7'],
    ['nested data as JSON text', { type: 'stream_chunk', data: JSON.stringify({ data: { network_response_id: 7, delta: 'x' } }) }, 'stream_chunk', '7'],
    ['camel-case id', { type: 'stream_chunk', data: { networkResponseId: 7, delta: 'x' } }, 'stream_chunk', '7'],
    ['untyped with a delta is a chunk', { network_response_id: 7, delta: 'x' }, 'stream_chunk', '7'],
    ['untyped with content is a chunk', { data: { networkResponseId: 7, content: 'x' } }, 'stream_chunk', '7'],
    ['untyped with a full response is a completion', { network_response_id: 7, full_response: 'all' }, 'stream_complete', '7'],
    ['untyped camel-case full response', { networkResponseId: 7, fullResponse: 'all', text: 'x' }, 'stream_complete', '7'],
    ['untyped with a message list merges', { messages: [{ id: 'm', message_hash: 'h2' }] }, 'group_chat', null],
  ])('%s', (_name, input, type, responseId) => {
    const event = readAnswerEvent(input);
    expect(event?.type).toBe(type);
    expect(event?.data.network_response_id === undefined ? null : String(event.data.network_response_id)).toBe(responseId);
  });

  it('ignores a level deeper than eight and anything that is not an object', () => {
    let deep: Record<string, unknown> = { network_response_id: 7, delta: 'x' };
    for (let i = 0; i < 9; i += 1) deep = { data: deep };
    expect(readAnswerEvent(deep)).toBeNull();
    expect(readAnswerEvent('not json')).toBeNull();
    expect(readAnswerEvent([1, 2])).toBeNull();
    expect(readAnswerEvent({ status: 'connected' })).toBeNull();
  });
});

describe('applying answer events to a block', () => {
  it('appends chunks, then completion keeps the gathered text when full_response is empty', () => {
    let b = block(answer('a', { network_response_id: 7 }));
    b = apply(b, { type: 'stream_chunk', data: { network_response_id: 7, delta: 'Hello ' } }).block;
    b = apply(b, { type: 'stream_chunk', data: { network_response_id: '7', text: 'world' } }).block;
    expect(b.answers[0]).toMatchObject({ message: 'Hello world', is_typing: true, stream_complete_received: false });
    const done = apply(b, { type: 'stream_complete', data: { network_response_id: 7, full_response: '', citations: [{ url: 'https://x' }] } });
    expect(done.block.answers[0]).toMatchObject({ message: 'Hello world', is_typing: false, stream_complete_received: true, citations: [{ url: 'https://x' }] });
    expect(state(done.block.answers[0]!)).toBe('success');
    expect(done.effects).toEqual([{ kind: 'clear-status', networkResponseId: '7' }, { kind: 'bump' }]);
  });

  it('takes full_response over the gathered text', () => {
    const b = block(answer('a', { network_response_id: 7, message: 'partial' }));
    expect(apply(b, { type: 'stream_complete', data: { network_response_id: 7, full_response: 'whole' } }).block.answers[0]!.message).toBe('whole');
  });

  it.each([
    ['binds a new id to the single pending answer without one', [answer('a')], 'a'],
    ['leaves two unbound pending answers alone', [answer('a'), answer('b')], null],
    ['does not bind to a finished answer', [answer('a', { status: { sys_name: 'success' } })], null],
  ])('a chunk with an unknown id %s', (_name, answers, bound) => {
    const next = apply(block(...answers), { type: 'stream_chunk', data: { network_response_id: 9, delta: 'x' } }).block;
    const hit = next.answers.find((a) => String(a.network_response_id) === '9');
    expect(hit?.id ?? null).toBe(bound);
    if (bound) expect(hit!.message).toBe('x');
  });

  it('removes a stopped answer and fails an errored one', () => {
    const b = block(answer('a', { network_response_id: 1 }), answer('b', { network_response_id: 2 }));
    expect(apply(b, { type: 'stream_stopped', data: { network_response_id: 1 } }).block.answers.map((a) => a.id)).toEqual(['b']);
    const failed = apply(b, { type: 'stream_error', data: { network_response_id: 2 } }).block.answers[1]!;
    expect(failed).toMatchObject({ error_type: 'api_provider_error', error_message: 'Stream error', stream_complete_received: true, is_typing: false });
    expect(state(failed)).toBe('error');
  });

  it('a network_response record patches the answer by id, from a list inside data.data too', () => {
    const b = block(answer('a'));
    const next = apply(b, { type: 'network_response', data: { data: [{ id: 'a', network_response_id: 5, status: { sys_name: 'error' }, error_type: 'local_llm_error', error_message: 'no' }] } });
    expect(next.block.answers[0]).toMatchObject({ network_response_id: 5, error_type: 'local_llm_error', error_message: 'no', is_typing: false });
    const success = apply(b, { type: 'network_response', data: [{ uuid: 'a', network_response_id: 5, status: { sys_name: 'success' } }] });
    expect(success.effects).toEqual([{ kind: 'clear-status', networkResponseId: '5' }]);
  });

  it('local_llm_start marks the answer complete for the stream and asks for the local job', () => {
    const b = block(answer('a', { network_response_id: 3 }));
    const { block: next, effects } = apply(b, {
      type: 'local_llm_start',
      data: { network_response_id: 3, uuid: 'a', local_model_id: 'qwen', web_search: { summary: 'S', citations: [{ title: 'T', url: 'https://t' }] } },
    });
    expect(next.answers[0]!.stream_complete_received).toBe(true);
    expect(effects).toMatchObject([{ kind: 'local-start', uuid: 'a', localModelId: 'qwen', webSearch: { summary: 'S', citations: [{ title: 'T', url: 'https://t' }] } }]);
    // Without a summary text there are no search results; without a uuid nothing starts.
    expect(apply(b, { type: 'local_llm_start', data: { network_response_id: 3, uuid: 'a', web_search: true } }).effects).toMatchObject([{ webSearch: null }]);
    expect(apply(b, { type: 'local_llm_start', data: { network_response_id: 3 } }).effects).toEqual([]);
  });

  it('a status update takes the event fields overlaid by its data, camel case included', () => {
    const { effects } = apply(block(), { type: 'ai_status_update', networkResponseId: 4, statusType: 'searching', data: { description: 'Looking' } });
    expect(effects).toEqual([{ kind: 'status', entry: { network_response_id: 4, status_type: 'searching', description: 'Looking' } }]);
  });
});

describe('block completeness', () => {
  it.each([
    ['no answers yet', block(), true, false],
    ['an answer still pending', block(answer('a')), true, false],
    ['pending but marked complete', block(answer('a', { stream_complete_received: true })), true, true],
    ['every answer settled', block(answer('a', { status: { sys_name: 'success' } }), answer('b', { status: { sys_name: 'error' } })), true, true],
    ['one settled, one pending', block(answer('a', { status: { sys_name: 'success' } }), answer('b')), true, false],
    ['a chat without assistants', block(answer('a')), false, true],
  ])('%s', (_name, b, hasAssistants, complete) => {
    expect(isBlockComplete(b, hasAssistants)).toBe(complete);
  });

  it('a block that is not held counts as complete', () => {
    expect(isBlockComplete(undefined, true)).toBe(true);
  });
});

describe('ending a stream', () => {
  const mixed = () =>
    block(
      answer('done', { status: { sys_name: 'success' }, message: 'ok' }),
      answer('half', { network_response_id: 2, message: 'par' }),
      answer('named', { network_response_id: 3 }),
      answer('unnamed'),
    );

  it('a cut stream shows answers with text as interrupted, never as finished', () => {
    const next = markCutAnswers(mixed(), { interrupted: 'cut', failed: 'Response failed' });
    expect(next.answers.map((a) => [a.id, state(a), a.error_type ?? null, a.message])).toEqual([
      ['done', 'success', null, 'ok'],
      ['half', 'error', 'interrupted', 'par'],
      ['named', 'error', 'api_provider_error', ''],
    ]);
  });

  it('a broken stream keeps answers with text and fails the named ones without', () => {
    const next = markActiveAnswersFailed(mixed(), 'Response stream failed');
    expect(next.answers.map((a) => [a.id, state(a), a.error_message ?? null])).toEqual([
      ['done', 'success', null],
      ['half', 'in_progress', null],
      ['named', 'error', 'Response stream failed'],
    ]);
  });

  it('stopping keeps the text, ends typing, and leaves settled answers alone', () => {
    const next = markStopped(mixed());
    expect(next.answers.map((a) => [a.id, a.stopped ?? false, a.is_typing ?? false])).toEqual([
      ['done', false, false],
      ['half', true, false],
      ['named', true, false],
      ['unnamed', true, false],
    ]);
    expect(isBlockComplete(next, true)).toBe(true);
  });
});
