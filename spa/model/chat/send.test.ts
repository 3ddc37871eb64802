import { AxiosError } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StoreApi } from 'zustand/vanilla';
import type { ChatGroupPayload, MessageRecord } from '@/api/chat-records';
import type { SendBody, SendResult } from '@/api/send';
import { createChatCache } from '@/model/chat-list/chat-cache-db';
import { MemoryStorage } from '@/test/memory-storage';
import { createChatModel, type ChatDeps } from './chat';
import { createFileModel } from './file-model';
import { createLocalJobs } from '@/model/local-ai/local-jobs';
import { createSendEngine, REOPEN_DELAYS_MS, STREAM_GRACE_MS, type SendDeps } from './send';
import type { SendFlags } from './send-flags';
import { createSendQueue } from './send-queue';
import { createStatusLines } from './status-line';

const ECHO = { id: 'echo', name: 'Echo', allowed_message_types: ['text_to_text'] };
const SLOW = { id: 'slow', name: 'Slow', allowed_message_types: ['text_to_text'] };
const LOCAL = { id: 'local', name: 'Local Qwen', allowed_message_types: ['text_to_text'], settings: { local_model_id: 'qwen' } };

/** A service in memory that stores sends once per client message id, as the stand-in does. */
function fakeService() {
  const stored = new Map<string, MessageRecord[]>();
  let n = 0;
  let answers: Array<{ id: string; assistant_id: string }> = [{ id: 'r-echo', assistant_id: 'echo' }];
  const records = (hash: string, state = 'in_progress'): MessageRecord[] => [
    { id: `u-${hash}`, role: 'user', message_hash: hash, message: 'Hi', created_at: '2025-01-01T12:00:00Z' },
    ...answers.map((a, i) => ({ id: `${a.id}-${hash}`, role: 'assistant', message_hash: hash, assistant_id: a.assistant_id, network_response_id: 100 + i, status: { sys_name: state }, created_at: '2025-01-01T12:00:01Z' })),
  ];
  return {
    stored,
    answersBy(list: typeof answers) {
      answers = list;
    },
    accept(body: SendBody): SendResult {
      const held = stored.get(body.client_message_id);
      if (held) return { kind: 'messages', messages: held };
      n += 1;
      const messages = records(`h${n}`);
      stored.set(body.client_message_id, messages);
      return { kind: 'messages', messages };
    },
  };
}

function fakeStreams() {
  const opened: Array<{ hash: string; signal: AbortSignal; emit: (data: unknown) => void; end: () => void; fail: (e: unknown) => void }> = [];
  const streamAnswers = vi.fn(
    (hash: string, signal: AbortSignal, onEvent: (data: unknown) => void) =>
      new Promise<void>((resolve, reject) => {
        signal.addEventListener('abort', () => resolve());
        opened.push({ hash, signal, emit: onEvent, end: resolve, fail: reject });
      }),
  );
  return { opened, streamAnswers, last: () => opened[opened.length - 1]! };
}

const networkError = () => new AxiosError('Network Error', 'ERR_NETWORK', undefined, {});
const timeoutError = () => new AxiosError('timeout of 30000ms exceeded', 'ECONNABORTED', undefined, {});
const httpError = (status: number, message: string) =>
  new AxiosError('Request failed', 'ERR_BAD_REQUEST', undefined, {}, { status, data: { message }, statusText: '', headers: {}, config: {} as never });

async function setup(options: { payload?: Partial<ChatGroupPayload>; postSend?: SendDeps['postSend']; nextFrame?: SendDeps['nextFrame'] } = {}) {
  const service = fakeService();
  const storage = new MemoryStorage();
  const groups = { bumpGroupUpdatedAtIfNewer: vi.fn(), subscribeChatDeleted: vi.fn(), removeGroupById: vi.fn() };
  // One earlier question: a resync of the new block asks for what came after it.
  const earlier: MessageRecord = { id: 'u0', role: 'user', message_hash: 'h0', message: 'Before', created_at: '2025-01-01T11:00:00Z' };
  const page: ChatGroupPayload = { name: 'Drills', assistants: [ECHO, SLOW, LOCAL], messages: [earlier], has_more: false, ...options.payload };
  const getChatGroup = vi.fn(async () => page);
  const getChatGroupSince = vi.fn(async () => [] as MessageRecord[]);
  const chat = createChatModel({
    groups,
    cache: createChatCache({ owner: () => 'ada', persistent: false }),
    getChatGroup,
    getChatGroupSince,
    getChatMembers: vi.fn(async () => []),
  } as unknown as ChatDeps);
  const queue = createSendQueue({ read: (k) => storage.getItem(k), write: (k, v) => storage.setItem(k, v), onlineTarget: null, setInterval: () => 1, clearInterval: () => undefined });
  const files = createFileModel({ upload: vi.fn(), notify: vi.fn(), texts: () => ({ notSupported: (n) => n, uploadFailed: (n) => n }) });
  const report = vi.fn(async () => undefined);
  const localJobs = createLocalJobs({
    llm: { ensureLoaded: vi.fn(), generate: vi.fn(async () => 'local answer'), cancelGeneration: vi.fn() },
    updateAnswer: (uuid, change) => engine.updateAnswerById(uuid, change),
    report,
    installedModels: async () => ['qwen'],
    isDesktop: () => true,
    alert: vi.fn(),
    texts: () => ({ noOutput: 'no output', noModelTitle: 'Local LLM', noModel: 'none', notInstalled: (m) => m, unavailableTitle: 'u', errorTitle: 'e', desktopOnly: 'd' }),
  });
  const streams = fakeStreams();
  const postSend = vi.fn(options.postSend ?? (async (_id: unknown, body: SendBody) => service.accept(body)));
  const engine = createSendEngine({
    chat,
    groups,
    files,
    queue,
    localJobs,
    statusLines: createStatusLines(),
    postSend,
    regenerateAnswer: vi.fn(),
    regenerateUserMessage: vi.fn(),
    getChatGroup,
    getChatGroupSince,
    streamAnswers: streams.streamAnswers,
    supportsLocalLlm: () => false,
    // Every event lands at once unless a test holds the frames.
    nextFrame: options.nextFrame ?? ((run: () => void) => run()),
    texts: () => ({ waitUploads: 'wait uploads', error: 'Error', responseFailed: 'Response failed', streamFailed: 'Response stream failed', interrupted: 'cut off' }),
  } as SendDeps);
  await chat.initChat('c1');
  const state = () => chat.view.getState();
  const answersOf = (hash: string) => state().messages[hash]?.answers ?? [];
  return { service, storage, chat, queue, files, engine, streams, postSend, getChatGroupSince, state, answersOf, report };
}

afterEach(() => vi.useRealTimers());

describe('sending a message and following its answer', () => {
  it('shows the message at once, sends it with a client id, and streams the answer into its block', async () => {
    const s = await setup();
    const sent = s.engine.sendMessage('  Hi @echo  ');
    expect(s.state().messages['optimistic-1']?.question).toMatchObject({ message: 'Hi @echo', optimisticStatus: 'sending' });
    expect(await sent).toBe(true);
    const body = s.postSend.mock.calls[0]![1];
    expect(body).toMatchObject({ message: 'Hi', assistant_ids: ['echo'], use_streaming: true, supports_local_llm: false, web_search: true });
    expect(body.client_message_id).toMatch(/^q-\d+-[0-9a-z]{5}$/);
    expect(s.state()).toMatchObject({ sending: false, streamFrozen: true, pendingStreamHash: 'h1' });
    expect(s.state().messages['optimistic-1']).toBeUndefined();

    const stream = s.streams.last();
    stream.emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'Hi ' } });
    stream.emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'back' } });
    expect(s.answersOf('h1')[0]).toMatchObject({ message: 'Hi back', is_typing: true });
    stream.emit({ type: 'stream_complete', data: { network_response_id: 100, full_response: 'Hi back' } });
    stream.end();
    await s.engine.whenIdle();
    expect(s.answersOf('h1')[0]).toMatchObject({ message: 'Hi back', status: { sys_name: 'success' }, stream_complete_received: true });
    expect(s.state()).toMatchObject({ streamFrozen: false, pendingStreamHash: null });
  });

  it('pieces land once a frame, and what else changed the block meanwhile stays', async () => {
    const frames: Array<() => void> = [];
    const s = await setup({ nextFrame: (run) => frames.push(run) });
    s.service.answersBy([{ id: 'r-echo', assistant_id: 'echo' }, { id: 'r-slow', assistant_id: 'slow' }]);
    await s.engine.sendMessage('Hi');
    const updates = vi.fn();
    s.chat.store.subscribe(updates);
    const stream = s.streams.last();
    for (const piece of ['a', 'b', 'c']) stream.emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: piece } });
    // Another writer changes the other answer before the frame.
    s.engine.updateAnswerById('r-slow-h1', (a) => ({ ...a, message: 'local' }));
    expect(frames).toHaveLength(1);
    expect(s.answersOf('h1')[0]!.message ?? '').toBe('');
    updates.mockClear();
    frames.shift()!();
    expect(updates).toHaveBeenCalledTimes(1);
    expect(s.answersOf('h1').map((a) => a.message)).toEqual(['abc', 'local']);
  });

  it('two assistants stream into one block at once', async () => {
    const s = await setup();
    s.service.answersBy([{ id: 'r-echo', assistant_id: 'echo' }, { id: 'r-slow', assistant_id: 'slow' }]);
    await s.engine.sendMessage('Hi');
    const stream = s.streams.last();
    stream.emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'one' } });
    stream.emit({ type: 'stream_chunk', data: { network_response_id: 101, delta: 'two' } });
    expect(s.answersOf('h1').map((a) => a.message)).toEqual(['one', 'two']);
  });

  it('refuses while a stream runs, and while an upload runs with a word why', async () => {
    const s = await setup();
    await s.engine.sendMessage('Hi');
    expect(await s.engine.sendMessage('again')).toBe(false);
    expect(s.postSend).toHaveBeenCalledTimes(1);
    s.engine.stopStream();
    s.files.store.setState({ files: [{ localId: 'f', name: 'a.pdf', type: 'application/pdf', state: 'in_queue', loading: true, upload_progress: 10 }] });
    expect(await s.engine.sendMessage('with file')).toBe(false);
    expect(s.state().sendError).toBe('wait uploads');
  });

  it('a refused send leaves a failed message whose retry sends the same message again', async () => {
    let calls = 0;
    const s = await setup({
      postSend: async (_id, body) => {
        calls += 1;
        if (calls === 1) throw httpError(422, 'No assistant accepts that.');
        return s.service.accept(body);
      },
    });
    expect(await s.engine.sendMessage('Hi')).toBe(false);
    expect(s.state().sendError).toBe('No assistant accepts that.');
    expect(s.state().messages['optimistic-1']?.question.optimisticStatus).toBe('failed');
    expect(await s.engine.retryFailedSend()).toBe(true);
    expect(s.postSend.mock.calls[1]![1].client_message_id).toBe(s.postSend.mock.calls[0]![1].client_message_id);
    expect(s.state().messages['optimistic-1']).toBeUndefined();
  });
});

describe('the offline queue', () => {
  it('a network failure queues everything the send needs; the drain sends it once and only then removes it', async () => {
    let online = false;
    const s = await setup({ postSend: async (_id, body) => (online ? s.service.accept(body) : Promise.reject(networkError())) });
    s.chat.store.setState({ webSearch: false });
    expect(await s.engine.sendMessage('@echo offline hello')).toBe(true);
    const [item] = s.queue.getForChat('c1');
    expect(item).toMatchObject({ text: '@echo offline hello', body: { message: 'offline hello', assistant_ids: ['echo'], web_search: false } });
    expect(s.state().messages[`queued-${item!.id}`]?.question.optimisticStatus).toBe('queued');
    expect(JSON.parse(s.storage.getItem('@quorble/send_queue_v1')!)).toHaveLength(1);

    // Still offline: the item stays, its message still waits.
    await s.engine.drainSendQueue();
    expect(s.queue.getForChat('c1')).toHaveLength(1);
    expect(s.state().messages[`queued-${item!.id}`]).toBeDefined();

    online = true;
    // The composer changed meanwhile: the drain neither reads nor clears it.
    s.chat.store.setState({ webSearch: true });
    await s.engine.drainSendQueue();
    expect(s.postSend.mock.calls.at(-1)![1]).toMatchObject({ client_message_id: item!.id, message: 'offline hello', web_search: false });
    expect(s.queue.getForChat('c1')).toEqual([]);
    expect(s.service.stored.size).toBe(1);
    expect(s.state().pendingStreamHash).toBe('h1');
  });

  it('a time-out queues the send; the replay sends the same id and the service holds one message', async () => {
    let first = true;
    const s = await setup({
      postSend: async (_id, body) => {
        const result = s.service.accept(body);
        if (first) {
          first = false;
          throw timeoutError();
        }
        return result;
      },
    });
    await s.engine.sendMessage('Hi');
    expect(s.queue.getForChat('c1')).toHaveLength(1);
    await s.engine.drainSendQueue();
    expect(s.postSend).toHaveBeenCalledTimes(2);
    expect(s.service.stored.size).toBe(1);
    expect(s.queue.getForChat('c1')).toEqual([]);
  });

  it('a drain while the chat is busy keeps every item and sends them when the stream ends', async () => {
    let online = true;
    const s = await setup({ postSend: async (_id, body) => (online ? s.service.accept(body) : Promise.reject(networkError())) });
    online = false;
    await s.engine.sendMessage('first');
    await s.engine.sendMessage('second');
    online = true;
    // Plays a stream of another send running: the engine's own flag says so.
    const flags = s.engine.flags as StoreApi<SendFlags>;
    flags.setState({ streamFrozen: true });
    await s.engine.drainSendQueue();
    expect(s.queue.getForChat('c1').map((i) => i.text)).toEqual(['first', 'second']);
    expect(s.postSend).toHaveBeenCalledTimes(2);

    flags.setState({ streamFrozen: false });
    await s.engine.drainSendQueue();
    // The first went out and its answer streams; the second waits for that stream.
    expect(s.queue.getForChat('c1').map((i) => i.text)).toEqual(['second']);
    s.streams.last().emit({ type: 'stream_complete', data: { network_response_id: 100, full_response: 'ok' } });
    s.streams.last().end();
    await vi.waitFor(() => expect(s.queue.getForChat('c1')).toEqual([]));
    expect(s.service.stored.size).toBe(2);
  });

  it('queued messages show when their chat opens', async () => {
    const s = await setup({ postSend: async () => Promise.reject(networkError()) });
    await s.engine.sendMessage('later');
    const [item] = s.queue.getForChat('c1');
    await s.chat.initChat('c2');
    await s.chat.initChat('c1', { force: true });
    // Shown, then tried at once; still offline, it waits again.
    await vi.waitFor(() => expect(s.postSend).toHaveBeenCalledTimes(2));
    await s.engine.whenIdle();
    expect(s.state().messages[`queued-${item!.id}`]?.question).toMatchObject({ message: 'later', optimisticStatus: 'queued', created_at: item!.queuedAt });
    expect(s.queue.getForChat('c1')).toHaveLength(1);
  });
});

describe('the end of an answer stream', () => {
  it('a stream that ends with answers pending takes the service state and reopens until they finish', async () => {
    vi.useFakeTimers();
    const s = await setup();
    await s.engine.sendMessage('Hi');
    s.streams.last().emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'Hi' } });
    s.streams.last().end();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.getChatGroupSince).toHaveBeenCalledTimes(1);
    expect(s.answersOf('h1')[0]!.status).toEqual({ sys_name: 'in_progress' });
    await vi.advanceTimersByTimeAsync(REOPEN_DELAYS_MS[0]!);
    expect(s.streams.opened).toHaveLength(2);
    // The reopened stream replays the text so far and finishes.
    s.streams.last().emit({ type: 'stream_complete', data: { network_response_id: 100, full_response: 'Hi back' } });
    s.streams.last().end();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.answersOf('h1')[0]).toMatchObject({ message: 'Hi back', status: { sys_name: 'success' } });
    expect(s.state().streamFrozen).toBe(false);
  });

  it('an answer that never finishes ends as cut off, not as a success', async () => {
    vi.useFakeTimers();
    const s = await setup();
    await s.engine.sendMessage('Hi');
    s.streams.last().emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'half' } });
    for (let i = 0; i <= REOPEN_DELAYS_MS.length; i += 1) {
      s.streams.last().fail(new Error('SSE 500'));
      await vi.advanceTimersByTimeAsync(REOPEN_DELAYS_MS[i] ?? 0);
    }
    expect(s.streams.opened).toHaveLength(REOPEN_DELAYS_MS.length + 1);
    expect(s.answersOf('h1')[0]).toMatchObject({ message: 'half', status: { sys_name: 'error' }, error_type: 'interrupted', error_message: 'cut off' });
    expect(s.state().streamFrozen).toBe(false);
  });

  it('stop marks the answers stopped and asks the service nothing more', async () => {
    const s = await setup();
    await s.engine.sendMessage('Hi');
    s.streams.last().emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'par' } });
    s.engine.stopStream();
    await s.engine.whenIdle();
    expect(s.answersOf('h1')[0]).toMatchObject({ message: 'par', stopped: true, is_typing: false });
    expect(s.getChatGroupSince).not.toHaveBeenCalled();
    expect(s.streams.last().signal.aborted).toBe(true);
    expect(s.state()).toMatchObject({ streamFrozen: false, sending: false });
  });

  it("the chat's abort asks the engine: its stream ends unmarked, the flags idle, and the chat can send again", async () => {
    const s = await setup();
    await s.engine.sendMessage('Hi');
    const first = s.streams.last();
    first.emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'par' } });
    s.chat.abortChat();
    await s.engine.whenIdle();
    expect(first.signal.aborted).toBe(true);
    expect(s.state()).toMatchObject({ sending: false, streamFrozen: false, pendingStreamHash: null });
    // Nothing of the old stream lands any more, and the answer is not marked stopped.
    first.emit({ type: 'stream_chunk', data: { network_response_id: 100, delta: 'tial' } });
    expect(s.answersOf('h1')[0]).toMatchObject({ message: 'par' });
    expect(s.answersOf('h1')[0]!.stopped).not.toBe(true);
    expect(await s.engine.sendMessage('Again')).toBe(true);
    expect(s.postSend).toHaveBeenCalledTimes(2);
  });

  it("leaving the chat idles the engine's flags and forgets a failure shown", async () => {
    const s = await setup({ postSend: async () => Promise.reject(httpError(422, 'No assistant accepts that.')) });
    expect(await s.engine.sendMessage('Hi')).toBe(false);
    expect(s.state().sendError).toBe('No assistant accepts that.');
    await s.chat.initChat('c2');
    expect(s.state()).toMatchObject({ group_id: 'c2', sending: false, streamFrozen: false, pendingStreamHash: null, sendError: null });
  });

  it('a send forgets the recipients picked in the composer', async () => {
    const s = await setup();
    s.chat.store.setState({ assistant_ids: ['echo'] });
    expect(await s.engine.sendMessage('Hi')).toBe(true);
    expect(s.state().assistant_ids).toEqual([]);
  });

  it('a stop before the service hands over a local answer reports it as ended, so it does not stay open', async () => {
    const s = await setup();
    s.service.answersBy([{ id: 'r-local', assistant_id: 'local' }]);
    // Web search on: the local answer waits for the stream's announcement.
    await s.engine.sendMessage('Hi');
    s.engine.stopStream();
    expect(s.report).toHaveBeenCalledWith('r-local-h1', { response: '', error: 'no output' });
    expect(s.answersOf('h1')[0]).toMatchObject({ error_type: 'local_llm_error', status: { sys_name: 'error' } });
  });

  it('closes a finished stream 2.5 s later, and not when the block needs it again meanwhile', async () => {
    vi.useFakeTimers();
    const s = await setup();
    await s.engine.sendMessage('Hi');
    const stream = s.streams.last();
    stream.emit({ type: 'stream_complete', data: { network_response_id: 100, full_response: 'a' } });
    await vi.advanceTimersByTimeAsync(STREAM_GRACE_MS - 100);
    // Another assistant's answer joins the block: it needs the stream again.
    stream.emit({ type: 'group_chat', data: [{ id: 'late', role: 'assistant', message_hash: 'h1', assistant_id: 'slow', network_response_id: 101, status: { sys_name: 'in_queue' } }] });
    await vi.advanceTimersByTimeAsync(STREAM_GRACE_MS);
    expect(stream.signal.aborted).toBe(false);
    stream.emit({ type: 'stream_complete', data: { network_response_id: 101, full_response: 'late too' } });
    await vi.advanceTimersByTimeAsync(STREAM_GRACE_MS);
    expect(stream.signal.aborted).toBe(true);
    expect(s.state().streamFrozen).toBe(false);
  });

  it('back from the background: an open stream is left alone, a closed one is resynced and reopened', async () => {
    const s = await setup();
    await s.engine.sendMessage('Hi');
    await s.engine.resumePendingAnswers();
    expect(s.streams.opened).toHaveLength(1);
    expect(s.getChatGroupSince).not.toHaveBeenCalled();

    s.engine.stopStream();
    // The stopped answer is still pending on the service: coming back brings it back to the stream.
    s.chat.updateBlock('h1', (b) => ({ ...b, answers: b.answers.map((a) => ({ ...a, stopped: false, stream_complete_received: false })) }));
    const resumed = s.engine.resumePendingAnswers();
    await vi.waitFor(() => expect(s.streams.opened).toHaveLength(2));
    expect(s.getChatGroupSince).toHaveBeenCalledTimes(1);
    s.streams.last().emit({ type: 'stream_complete', data: { network_response_id: 100, full_response: 'done' } });
    s.streams.last().end();
    await resumed;
    expect(s.answersOf('h1')[0]!.message).toBe('done');
  });
});
