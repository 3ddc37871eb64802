import { describe, expect, it, vi } from 'vitest';
import { parseLocalChat, type LocalChatStorage, type LocalChatTurn } from '@/lib/local-chat-storage';
import { LocalLlmCancelledError, type LocalLlm } from '@/host/local-llm';
import type { LocalModelDownloads } from '@/host/model-downloads';
import { DESKTOP_LOCAL_MODELS } from '@/host/local-model-catalog';
import { deferred, flush } from '@/test/fake-host';
import { fakeLocalLlm } from '@/test/fake-local-llm';
import { createLocalChat, localChatView } from './local-chat';
import { createLocalLlmRuntime } from './local-llm-runtime';
import { createLocalModelsModel, freshRecord } from './local-models';

const QWEN = DESKTOP_LOCAL_MODELS[0]!;
const find = (id: string) => DESKTOP_LOCAL_MODELS.find((m) => m.id === id);

describe('parseLocalChat', () => {
  const good = { id: 'u-1', role: 'user', content: 'hi' };
  it.each([
    ['nothing stored', null, []],
    ['not JSON', 'not json{', []],
    ['a JSON object', '{"id":"u-1"}', []],
    ['a JSON string', '"hello"', []],
    [
      'an array with unreadable elements',
      JSON.stringify([
        good,
        { id: 's-1', role: 'system', content: 'x' },
        { id: 2, role: 'user', content: 'x' },
        { id: 'a-1', role: 'assistant' },
        null,
        'text',
        { id: 'a-2', role: 'assistant', content: '', extra: true },
      ]),
      [good, { id: 'a-2', role: 'assistant', content: '' }],
    ],
  ])('%s', (_label, raw, turns) => {
    expect(parseLocalChat(raw)).toEqual(turns);
  });
});

describe('localChatView', () => {
  const installed = freshRecord(1, 'installed');
  it.each([
    ['unknown id beats everything', undefined, installed, false, 'not-found'],
    ['not installed beats unsupported', QWEN, freshRecord(1, 'paused'), false, 'not-installed'],
    ['no record counts as not installed', QWEN, undefined, true, 'not-installed'],
    ['installed but unsupported', QWEN, installed, false, 'unsupported'],
    ['installed and supported', QWEN, installed, true, 'chat'],
  ] as const)('%s', (_label, model, record, supported, view) => {
    expect(localChatView(model, record, supported)).toBe(view);
  });
});

function memoryChatStorage(initial: LocalChatTurn[] = []) {
  const read = deferred<LocalChatTurn[]>();
  const storage: LocalChatStorage & { written: LocalChatTurn[][]; removed: number } = {
    written: [],
    removed: 0,
    read: vi.fn(() => read.promise),
    write: (_id, turns) => storage.written.push([...turns]),
    remove: () => {
      storage.removed += 1;
    },
  };
  return { storage, finishRead: () => read.resolve(initial) };
}

function setup(generate: LocalLlm['generate'], initial: LocalChatTurn[] = [], status = 'installed') {
  const llm = fakeLocalLlm({ generate: vi.fn(generate) });
  const runtime = createLocalLlmRuntime(llm);
  const downloads = {
    getStatus: async (model) => ({ status, bytesWritten: 0, totalBytes: model.sizeBytes }),
    getFreeDisk: async () => 0,
    getInstalledBytes: async () => 0,
  } as LocalModelDownloads;
  const models = createLocalModelsModel({ downloads, catalog: () => DESKTOP_LOCAL_MODELS, getTotalRamGb: async () => null });
  const { storage, finishRead } = memoryChatStorage(initial);
  const chat = createLocalChat(QWEN.id, { storage, runtime, models, findModel: find, now: () => 42 });
  return { chat, llm, runtime, storage, finishRead, state: () => chat.store.getState() };
}

async function opened(s: ReturnType<typeof setup>) {
  const close = s.chat.open();
  s.finishRead();
  await flush(10);
  return close;
}

async function say(s: ReturnType<typeof setup>, text: string) {
  s.chat.setInput(text);
  await s.chat.send();
}

describe('local chat storage', () => {
  it('writes nothing before the stored conversation has been read, then every change of the turns', async () => {
    const stored: LocalChatTurn[] = [{ id: 'u-1', role: 'user', content: 'old' }];
    const s = setup(async () => 'ok', stored);
    s.chat.open();
    s.chat.clear();
    s.chat.setInput('typing');
    expect(s.storage.written).toEqual([]);

    s.finishRead();
    await flush(10);
    expect(s.state().turns).toEqual(stored);
    expect(s.storage.written).toEqual([]);

    await s.chat.send();
    expect(s.storage.written.at(-1)).toEqual([
      ...stored,
      { id: 'u-42', role: 'user', content: 'typing' },
      { id: 'a-42', role: 'assistant', content: 'ok' },
    ]);
  });

  it('clearing removes the entry, then writes the empty list back', async () => {
    const s = setup(async () => 'ok', [{ id: 'u-1', role: 'user', content: 'old' }]);
    await opened(s);
    s.chat.clear();
    expect(s.storage.removed).toBe(1);
    expect(s.storage.written).toEqual([[]]);
    expect(s.state()).toMatchObject({ turns: [], streaming: '' });
  });
});

describe('sending', () => {
  it('sends the whole conversation, trimmed input first cleared, with no options but to fit the context', async () => {
    const history: LocalChatTurn[] = [];
    for (let i = 0; i < 5; i += 1) {
      history.push({ id: `u-${i}`, role: 'user', content: `q${i}` }, { id: `a-${i}`, role: 'assistant', content: `a${i}` });
    }
    const s = setup(async () => 'fine', history);
    await opened(s);
    await say(s, '  next  ');
    const [modelId, messages, , options] = vi.mocked(s.llm.generate).mock.calls[0]!;
    expect(modelId).toBe(QWEN.id);
    expect(messages).toHaveLength(11);
    expect(messages.at(-1)).toEqual({ role: 'user', content: 'next' });
    expect(messages[1]).toEqual({ role: 'assistant', content: 'a0' });
    // Only listeners: no token limit or temperature of the chat's own.
    expect(Object.keys(options ?? {})).toEqual(['onFinish', 'onStats', 'trimToContext']);
    expect(s.state()).toMatchObject({ input: '', streaming: '', error: null });
  });

  it('streams tokens into the growing answer, and a stop keeps the text so far', async () => {
    const stopped = deferred<string>();
    let emit: (t: string) => void = () => undefined;
    const s = setup(async (_id, _messages, onToken) => {
      emit = (t) => onToken?.(t);
      return stopped.promise;
    });
    await opened(s);
    const sending = say(s, 'hi');
    await flush(10);
    emit('one');
    emit(' two');
    emit(' three');
    expect(s.state().streaming).toBe('one two three');
    s.chat.stop();
    expect(s.llm.cancelGeneration).toHaveBeenCalled();
    stopped.resolve('one two three');
    await sending;
    expect(s.state().turns.at(-1)).toEqual({ id: 'a-42', role: 'assistant', content: 'one two three' });
    expect(s.state().streaming).toBe('');
  });

  it('a failure after some tokens keeps them as the answer and shows no error', async () => {
    const s = setup(async (_id, _m, onToken) => {
      onToken?.('partial');
      throw new TypeError('network error');
    });
    await opened(s);
    await say(s, 'hi');
    expect(s.state().turns.map((t) => t.content)).toEqual(['hi', 'partial']);
    expect(s.state().error).toBeNull();
  });

  it.each([
    ['an error object', new Error('Local model server is not running.'), 'Local model server is not running.'],
    ['a host string', 'failed to spawn llama-server: x', 'Generation failed'],
  ])('a failure before the first token with %s shows the banner; the question stays', async (_label, failure, text) => {
    const s = setup(async () => Promise.reject(failure));
    await opened(s);
    await say(s, 'hi');
    expect(s.state().turns.map((t) => t.content)).toEqual(['hi']);
    expect(s.state().error).toBe(text);
  });

  it.each([
    ['an empty input', '   ', 'installed'],
    ['a model that is not installed', 'hi', 'paused'],
  ])('does nothing for %s', async (_label, input, status) => {
    const s = setup(async () => 'x', [], status);
    await opened(s);
    s.chat.store.setState({ input });
    await s.chat.send();
    expect(s.llm.generate).not.toHaveBeenCalled();
    expect(s.state().turns).toEqual([]);
  });

  it('an answer cut at the token limit offers Continue, which writes on in the same turn', async () => {
    const answers = [
      { text: 'The first', reason: 'length' },
      { text: ' half.', reason: 'stop' },
    ];
    const s = setup(async (_id, _m, onToken, options) => {
      const { text, reason } = answers.shift()!;
      onToken?.(text);
      options?.onFinish?.(reason);
      return text;
    });
    await opened(s);
    await say(s, 'hi');
    expect(s.state().cutOff).toBe(true);

    await s.chat.continueAnswer();
    const [, messages] = vi.mocked(s.llm.generate).mock.calls[1]!;
    expect(messages).toEqual([
      { role: 'user', content: 'hi' },
      { role: 'assistant', content: 'The first' },
    ]);
    expect(s.state().turns.map((t) => t.content)).toEqual(['hi', 'The first half.']);
    expect(s.state()).toMatchObject({ cutOff: false, continuingId: null, streaming: '' });
    // Nothing left to continue: a second call sends nothing.
    await s.chat.continueAnswer();
    expect(s.llm.generate).toHaveBeenCalledTimes(2);
  });

  it('regenerate writes the last answer again from the conversation before it, with its speed', async () => {
    const texts = ['first try', 'second try'];
    const s = setup(async (_id, _m, onToken, options) => {
      const text = texts.shift()!;
      onToken?.(text);
      options?.onStats?.({ tokens: 2, tokensPerSecond: 12.5, fromServer: true });
      return text;
    });
    await opened(s);
    await say(s, 'hi');
    expect(s.state().speed).toEqual({ turnId: 'a-42', stats: { tokens: 2, tokensPerSecond: 12.5, fromServer: true } });

    await s.chat.regenerate();
    const [, messages] = vi.mocked(s.llm.generate).mock.calls[1]!;
    expect(messages).toEqual([{ role: 'user', content: 'hi' }]);
    expect(s.state().turns.map((t) => t.content)).toEqual(['hi', 'second try']);
    expect(s.storage.written.at(-1)?.map((t) => t.content)).toEqual(['hi', 'second try']);
  });

  it('a load cancelled by the user shows no error; the question stays to send again', async () => {
    const s = setup(async () => 'never');
    s.llm.ensureLoaded = vi.fn(async () => Promise.reject(new LocalLlmCancelledError()));
    await opened(s);
    await say(s, 'hi');
    expect(s.llm.generate).not.toHaveBeenCalled();
    expect(s.state()).toMatchObject({ error: null, streaming: '' });
    expect(s.state().turns.map((t) => t.content)).toEqual(['hi']);
  });

  it('opening loads the model ahead of the first message; a failed load shows in the banner', async () => {
    const s = setup(async () => 'x');
    await opened(s);
    await s.chat.preload();
    expect(s.llm.ensureLoaded).toHaveBeenCalledWith(QWEN.id);
    expect(s.runtime.getState().loadedModelId).toBe(QWEN.id);

    const failing = setup(async () => 'x');
    failing.llm.ensureLoaded = vi.fn(async () => Promise.reject(new Error('model file not found: /m')));
    await opened(failing);
    await failing.chat.preload();
    expect(failing.state().error).toBe('model file not found: /m');
  });

  it('leaving while an answer is written stops it and stores nothing more', async () => {
    const answer = deferred<string>();
    const s = setup(async () => answer.promise);
    const close = await opened(s);
    const sending = say(s, 'hi');
    await flush(10);
    const writes = s.storage.written.length;
    close();
    expect(s.llm.cancelGeneration).toHaveBeenCalled();
    answer.resolve('late');
    await sending;
    expect(s.storage.written).toHaveLength(writes);
  });

  it('says once that the model no longer sees the start, until the conversation is cleared', async () => {
    let dropping = 0;
    const s = setup(async (_id, _messages, _onToken, options) => {
      if (dropping > 0) options?.trimToContext?.(dropping);
      return 'fine';
    });
    await opened(s);
    await say(s, 'short');
    expect(s.state().trimmed).toBe(false);
    dropping = 2;
    await say(s, 'long');
    await say(s, 'longer');
    expect(s.state().trimmed).toBe(true);
    s.chat.clear();
    expect(s.state().trimmed).toBe(false);
  });
});
