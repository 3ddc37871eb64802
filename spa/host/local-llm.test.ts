import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, flush, type CommandHandlers } from '@/test/fake-host';
import {
  answerTokenLimit,
  completionBody,
  contextSizeFor,
  createBrowserLocalLlm,
  createDesktopLocalLlm,
  LocalLlmCancelledError,
  LocalLlmNotInstalledError,
  LocalLlmUnavailableError,
  type AnswerStats,
  type LocalServerView,
} from './local-llm';
import { DESKTOP_LOCAL_MODELS, LOCAL_MODELS, type LocalModel } from './local-model-catalog';

const QWEN = DESKTOP_LOCAL_MODELS[0]!;
const LLAMA = DESKTOP_LOCAL_MODELS[2]!; // 131072 tokens
const PHI = DESKTOP_LOCAL_MODELS[4]!; // 16384 tokens
const find = (id: string) => DESKTOP_LOCAL_MODELS.find((m) => m.id === id);
const encoder = new TextEncoder();

type FetchCall = { url: string; init: RequestInit | undefined };

/** A body that hands out the given byte chunks one by one, then ends. */
function bodyOf(chunks: Uint8Array[]): ReadableStream<Uint8Array> {
  let i = 0;
  return new ReadableStream({
    pull(controller) {
      const chunk = chunks[i++];
      if (chunk) controller.enqueue(chunk);
      else controller.close();
    },
  });
}

function sse(...lines: string[]): string {
  return lines.map((line) => `${line}\n`).join('');
}

const token = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}`;

interface ServerOptions {
  health?: (call: number) => Response | Promise<Response>;
  /** The server's /props; by default the server has none (404). */
  props?: () => Response | Promise<Response>;
  completion?: (init: RequestInit | undefined) => Response | Promise<Response>;
  /** The server's /tokenize; by default the server has none (404). */
  tokenize?: (init: RequestInit | undefined) => Response | Promise<Response>;
  handlers?: CommandHandlers;
  now?: () => number;
  contextFor?: (model: LocalModel) => number;
}

function setup({
  health = () => new Response('ok'),
  props = () => new Response('', { status: 404 }),
  completion,
  tokenize = () => new Response('', { status: 404 }),
  handlers = {},
  now,
  contextFor,
}: ServerOptions = {}) {
  let port = 5000;
  const host = fakeHost({
    llm_start: (args) => ({ port: ++port, pid: 1, model_id: args.modelId }),
    // Nothing runs until this page starts a server.
    llm_status: () => (port > 5000 ? { running: true, port, model_id: 'x' } : { running: false, port: null, model_id: null }),
    llm_stop: () => null,
    ...handlers,
  });
  const fetches: FetchCall[] = [];
  let healthCalls = 0;
  const fetchFn = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input);
    fetches.push({ url, init });
    const answer = url.endsWith('/health')
      ? health(++healthCalls)
      : url.endsWith('/props')
        ? props()
        : url.endsWith('/tokenize')
          ? tokenize(init)
          : completion
            ? completion(init)
            : Promise.reject(new TypeError('fetch failed'));
    // Like a real fetch: an abort rejects a request that has not been answered yet.
    return new Promise<Response>((resolve, reject) => {
      init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      Promise.resolve(answer).then(resolve, reject);
    });
  }) as unknown as typeof fetch;
  const llm = createDesktopLocalLlm({
    getBridge: () => host.bridge,
    fetch: fetchFn,
    findModel: find,
    ...(now ? { now } : {}),
    ...(contextFor ? { contextFor } : {}),
  });
  return { llm, host, fetches };
}

function streaming(text: string, chunkSize = Infinity): () => Response {
  return () => {
    const bytes = encoder.encode(text);
    const chunks: Uint8Array[] = [];
    for (let i = 0; i < bytes.length; i += Math.min(chunkSize, bytes.length)) chunks.push(bytes.slice(i, i + chunkSize));
    return new Response(bodyOf(chunks), { status: 200 });
  };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('the completion request', () => {
  it('goes straight to the server this page started, without asking the host first', async () => {
    const { llm, host, fetches } = setup({ completion: () => new Response(sse(token('a'), 'data: [DONE]')) });
    await llm.generate(QWEN.id, []);
    const asked = host.callsOf('llm_status').length;
    await expect(llm.generate(QWEN.id, [])).resolves.toBe('a');
    expect(host.callsOf('llm_status')).toHaveLength(asked);
    expect(fetches.filter((f) => f.url.endsWith('/v1/chat/completions')).map((f) => f.url)).toEqual([
      'http://127.0.0.1:5001/v1/chat/completions',
      'http://127.0.0.1:5001/v1/chat/completions',
    ]);
  });

  it('starts the server again when the one it knew refuses the connection, and answers from the new one', async () => {
    let requests = 0;
    // The second request finds the first server gone.
    const { llm, host, fetches } = setup({
      completion: () =>
        ++requests === 2 ? Promise.reject(new TypeError('connection refused')) : new Response(sse(token('a'), 'data: [DONE]')),
      handlers: { llm_status: () => ({ running: false, port: null, model_id: null }) },
    });
    await llm.generate(QWEN.id, []);
    await expect(llm.generate(QWEN.id, [])).resolves.toBe('a');
    expect(host.callsOf('llm_start')).toHaveLength(2);
    expect(fetches.filter((f) => f.url.endsWith('/v1/chat/completions')).at(-1)?.url).toBe('http://127.0.0.1:5002/v1/chat/completions');
  });

  it('posts the exact body to the loaded port', async () => {
    const { llm, fetches } = setup({ completion: streaming(sse('data: [DONE]')) });
    const messages = [
      { role: 'user' as const, content: 'Hi' },
      { role: 'assistant' as const, content: 'Hello' },
    ];
    await llm.generate(QWEN.id, messages);
    const call = fetches.find((f) => f.url.endsWith('/v1/chat/completions'))!;
    expect(call.url).toBe('http://127.0.0.1:5001/v1/chat/completions');
    expect(call.init?.method).toBe('POST');
    expect(call.init?.body).toBe(
      '{"model":"qwen2.5-7b","messages":[{"role":"user","content":"Hi"},{"role":"assistant","content":"Hello"}],' +
        '"stream":true,"temperature":0.7,"max_tokens":2048}',
    );
  });

  it.each([
    ['no options', undefined, { temperature: 0.7, max_tokens: 2048 }],
    ['temperature 0 is sent as 0', { temperature: 0 }, { temperature: 0, max_tokens: 2048 }],
    ['an empty stop list is left out', { stop: [], nPredict: 64 }, { temperature: 0.7, max_tokens: 64 }],
    ['a stop list is sent', { stop: ['</s>'] }, { temperature: 0.7, max_tokens: 2048, stop: ['</s>'] }],
  ])('%s', (_label, options, expected) => {
    expect(completionBody('m', [], options)).toEqual({ model: 'm', messages: [], stream: true, ...expected });
  });

  it.each([
    ['the context of 4096 the host started', 4096, 2048],
    ['a small context', 512, 256],
    ['no known context', null, 2048],
    ['a context of 1', 1, 1],
  ])('an answer without a limit of its own gets half of %s', (_label, context, limit) => {
    expect(answerTokenLimit(context)).toBe(limit);
  });

  it.each([
    ['the context the server reports on /props', () => Response.json({ default_generation_settings: { n_ctx: 512 } }), 512, 256],
    ['the context it was started with when /props has none', () => Response.json({ default_generation_settings: {} }), 4096, 2048],
    ['the context it was started with when /props fails', () => Promise.reject(new TypeError('fetch failed')), 4096, 2048],
  ])('the token limit follows %s', async (_label, props, context, limit) => {
    const { llm, fetches } = setup({ props, completion: streaming(sse('data: [DONE]')) });
    await llm.generate(QWEN.id, []);
    expect(llm.getContextSize()).toBe(context);
    const call = fetches.find((f) => f.url.endsWith('/v1/chat/completions'))!;
    expect(JSON.parse(String(call.init?.body)).max_tokens).toBe(limit);
  });
});

describe('reading the stream', () => {
  const STREAM = sse(
    'data: {"choices":[{"delta":{"role":"assistant"}}]}',
    token('Привет'),
    ': keep-alive comment',
    'data: not json',
    '',
    token(' 👋 мир'),
    '   data:   ' + JSON.stringify({ choices: [{ delta: { content: '!' } }] }) + '   ',
    'data: [DONE]',
    token(' after done'),
  );

  it('decodes every split of the bytes the same, also inside a multi-byte character', async () => {
    const bytes = encoder.encode(STREAM);
    for (let cut = 1; cut < bytes.length; cut += 1) {
      const tokens: string[] = [];
      const { llm } = setup({
        completion: () => new Response(bodyOf([bytes.slice(0, cut), bytes.slice(cut)])),
      });
      const answer = await llm.generate(QWEN.id, [], (t) => tokens.push(t));
      expect(answer, `cut at ${cut}`).toBe('Привет 👋 мир!');
      expect(tokens, `cut at ${cut}`).toEqual(['Привет', ' 👋 мир', '!']);
    }
  });

  it('hands tokens over one byte at a time just the same', async () => {
    const { llm } = setup({ completion: streaming(STREAM, 1) });
    await expect(llm.generate(QWEN.id, [])).resolves.toBe('Привет 👋 мир!');
  });

  it.each([
    ['an answer cut at the token limit', '"length"', ['length']],
    ['an answer the model ended', '"stop"', ['stop']],
    ['a server that does not say', 'null', []],
  ])('tells why the answer ended: %s', async (_label, reason, expected) => {
    const reasons: string[] = [];
    const { llm } = setup({
      completion: streaming(sse(token('a'), `data: {"choices":[{"delta":{},"finish_reason":${reason}}]}`, 'data: [DONE]')),
    });
    await expect(llm.generate(QWEN.id, [], undefined, { onFinish: (r) => reasons.push(r) })).resolves.toBe('a');
    expect(reasons).toEqual(expected);
  });

  it('reports the speed the server measured, from the timings of its last chunk', async () => {
    const stats: AnswerStats[] = [];
    const last = { choices: [{ delta: {}, finish_reason: 'stop' }], timings: { predicted_n: 3, predicted_ms: 100, predicted_per_second: 30 } };
    const { llm } = setup({ completion: streaming(sse(token('a'), token('b'), token('c'), `data: ${JSON.stringify(last)}`, 'data: [DONE]')) });
    await llm.generate(QWEN.id, [], undefined, { onStats: (s) => stats.push(s) });
    expect(stats).toEqual([{ tokens: 3, tokensPerSecond: 30, fromServer: true }]);
  });

  it('measures the speed itself when the server sends no timings: pieces after the first over the time since it', async () => {
    const stats: AnswerStats[] = [];
    // Each piece arrives 250 ms after the one before.
    let clock = 1000;
    const { llm } = setup({ now: () => (clock += 250), completion: streaming(sse(token('a'), token('b'), token('c'), 'data: [DONE]'), 1) });
    await llm.generate(QWEN.id, [], undefined, { onStats: (s) => stats.push(s) });
    expect(stats).toEqual([{ tokens: 3, tokensPerSecond: 4, fromServer: false }]);
  });

  it('does not examine a last line without a line feed; a failing token callback changes nothing', async () => {
    const { llm } = setup({ completion: streaming(sse(token('a'), token('b')) + token('c')) });
    const answer = await llm.generate(QWEN.id, [], () => {
      throw new Error('display broke');
    });
    expect(answer).toBe('ab');
  });

  it('resolves a cancelled generation with the text so far and clears the slot', async () => {
    let push: (text: string) => void = () => undefined;
    const { llm } = setup({
      completion: () =>
        new Response(
          new ReadableStream<Uint8Array>({
            start(controller) {
              push = (text) => controller.enqueue(encoder.encode(text));
            },
          }),
        ),
    });
    const tokens: string[] = [];
    const answer = llm.generate(QWEN.id, [], (t) => tokens.push(t));
    await vi.waitFor(() => expect(push).not.toBe(undefined));
    await flush(20);
    push(sse(token('one'), token(' two')));
    await vi.waitFor(() => expect(tokens).toHaveLength(2));
    llm.cancelGeneration();
    await expect(answer).resolves.toBe('one two');
    // Nothing runs any more: a second cancel does nothing.
    llm.cancelGeneration();
  });

  it('a cancel before the server answers resolves with an empty text', async () => {
    const { llm } = setup({ completion: () => new Promise<Response>(() => undefined) });
    const answer = llm.generate(QWEN.id, []);
    await flush(20);
    llm.cancelGeneration();
    await expect(answer).resolves.toBe('');
  });

  it.each([
    [500, 'boom', 'Local completion failed (HTTP 500): boom.'],
    [503, '', 'Local completion failed (HTTP 503).'],
  ])('an answer %s fails with LocalLlmUnavailableError', async (status, body, message) => {
    const { llm } = setup({ completion: () => new Response(body, { status }) });
    const failure = await llm.generate(QWEN.id, []).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(LocalLlmUnavailableError);
    expect(failure).toMatchObject({ name: 'LocalLlmUnavailableError', message });
  });

  it('passes a refused connection on', async () => {
    const { llm } = setup();
    await expect(llm.generate(QWEN.id, [])).rejects.toThrow('fetch failed');
  });
});

describe('loading a model', () => {
  it.each([
    ['131072', LLAMA, 4096],
    ['16384', PHI, 4096],
    ['2048', { ...QWEN, contextLimit: 2048 }, 2048],
    ['0 (unknown)', { ...QWEN, contextLimit: 0 }, 4096],
  ])('a context limit of %s is capped', (_label, model: LocalModel, ctx) => {
    expect(contextSizeFor(model)).toBe(ctx);
  });

  it('starts the server with the bare file name and the capped context, then asks only for status', async () => {
    const { llm, host } = setup();
    await llm.ensureLoaded(LLAMA.id);
    await llm.ensureLoaded(LLAMA.id);
    expect(host.callsOf('llm_start')).toEqual([{ modelId: LLAMA.id, modelPath: LLAMA.fileName, ctx: 4096 }]);
    // Once per page for a server an earlier page left running, then once for the loaded one.
    expect(host.callsOf('llm_status')).toHaveLength(2);
    expect(llm.getLoadedModelId()).toBe(LLAMA.id);
  });

  it('starts again when the host reports another port, or when the status query fails', async () => {
    let status = (): unknown => ({ running: true, port: 1, model_id: 'x' });
    const { llm, host } = setup({ handlers: { llm_status: () => status() } });
    await llm.ensureLoaded(QWEN.id);
    await llm.ensureLoaded(QWEN.id);
    status = () => {
      throw 'broken';
    };
    await llm.ensureLoaded(QWEN.id);
    expect(host.callsOf('llm_start')).toHaveLength(3);
  });

  it('refuses an id outside the catalog with LocalLlmNotInstalledError', async () => {
    const { llm, host } = setup();
    const failure = await llm.ensureLoaded('Phi-4').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(LocalLlmNotInstalledError);
    expect(failure).toMatchObject({
      name: 'LocalLlmNotInstalledError',
      modelId: 'Phi-4',
      message: 'Model Phi-4 is not installed on this device.',
    });
    expect(host.calls).toEqual([]);
  });

  it('passes a failed start on unchanged; the model loaded before no longer counts, the host stopped it first', async () => {
    let fail = false;
    const { llm } = setup({
      handlers: {
        llm_start: () => {
          if (fail) throw 'model file not found: /x';
          return { port: 7000 };
        },
      },
    });
    await llm.ensureLoaded(QWEN.id);
    fail = true;
    await expect(llm.ensureLoaded(PHI.id)).rejects.toBe('model file not found: /x');
    expect(llm.getLoadedModelId()).toBeNull();
  });

  it('fails with LocalLlmUnavailableError when the bridge has no command function', async () => {
    const llm = createDesktopLocalLlm({ getBridge: () => ({}) as never, findModel: find });
    await expect(llm.generate(QWEN.id, [])).rejects.toMatchObject({
      name: 'LocalLlmUnavailableError',
      message: 'The desktop runtime is not available: desktop local models require the desktop app.',
    });
  });

  it('unload stops only the loaded model and forgets it even when the stop fails', async () => {
    const { llm, host } = setup({
      handlers: {
        llm_stop: () => {
          throw 'nope';
        },
      },
    });
    await llm.ensureLoaded(QWEN.id);
    await llm.unload(PHI.id);
    expect(host.callsOf('llm_stop')).toHaveLength(0);
    await expect(llm.unload(QWEN.id)).rejects.toBe('nope');
    expect(llm.getLoadedModelId()).toBeNull();
  });
});

describe('waiting for the server', () => {
  it('polls every 500 ms until /health succeeds', async () => {
    vi.useFakeTimers();
    const started = Date.now();
    const { llm, fetches } = setup({
      health: () => new Response('', { status: Date.now() - started >= 10_000 ? 200 : 503 }),
    });
    let ready = false;
    void llm.ensureLoaded(QWEN.id).then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(9_999);
    expect(ready).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ready).toBe(true);
    expect(fetches.filter((f) => f.url === 'http://127.0.0.1:5001/health')).toHaveLength(21);
  });

  it.each([
    ['the last status', () => new Response('', { status: 503 }), '(health 503).'],
    ['the last network failure', () => Promise.reject(new TypeError('connect ECONNREFUSED')), '(connect ECONNREFUSED).'],
  ])('gives up after 180 s naming %s, stops the server it started; the model is not recorded', async (_label, health, ending) => {
    vi.useFakeTimers();
    const { llm, host } = setup({ health });
    const failure = llm.ensureLoaded(QWEN.id).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(179_000);
    await vi.advanceTimersByTimeAsync(1_500);
    const error = await failure;
    expect(error).toBeInstanceOf(LocalLlmUnavailableError);
    expect((error as Error).message).toBe(`Local model server did not become ready in 180s ${ending}`);
    expect(llm.getLoadedModelId()).toBeNull();
    expect(host.callsOf('llm_stop')).toHaveLength(1);
  });

  it('leaves a server alone that another start put in place of the one that never became ready', async () => {
    vi.useFakeTimers();
    const { llm, host } = setup({
      health: () => new Response('', { status: 503 }),
      handlers: {
        llm_status: () =>
          host.callsOf('llm_start').length > 0
            ? { running: true, port: 7777, model_id: 'other' }
            : { running: false, port: null, model_id: null },
      },
    });
    const failure = llm.ensureLoaded(QWEN.id).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(181_000);
    expect(await failure).toBeInstanceOf(LocalLlmUnavailableError);
    expect(host.callsOf('llm_stop')).toHaveLength(0);
  });

  it('does not let a health request that never answers hold the wait past 180 s', async () => {
    vi.useFakeTimers();
    const { llm } = setup({
      health: (call) =>
        call === 1
          ? Promise.resolve(new Response('', { status: 503 }))
          : new Promise<Response>(() => undefined),
    });
    const failure = llm.ensureLoaded(QWEN.id).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(181_000);
    expect(await failure).toMatchObject({ message: 'Local model server did not become ready in 180s (health 503).' });
  });
});

describe('cancelling a load', () => {
  it('while the server loads: the wait ends, the host stops the server and nothing counts as loaded', async () => {
    let ready = true;
    const { llm, host } = setup({ health: () => new Response('', { status: ready ? 200 : 503 }) });
    await llm.ensureLoaded(PHI.id);
    ready = false;
    const loading = llm.ensureLoaded(QWEN.id).catch((e: unknown) => e);
    await vi.waitFor(() => expect(host.callsOf('llm_start')).toHaveLength(2));
    await flush(10);
    await llm.cancelLoading();
    expect(await loading).toBeInstanceOf(LocalLlmCancelledError);
    expect(host.callsOf('llm_stop')).toHaveLength(1);
    expect(llm.getLoadedModelId()).toBeNull();
    expect(llm.getContextSize()).toBeNull();
  });

  it('while the host still starts it: the host refuses the start and the load ends as cancelled', async () => {
    const started = deferredStart();
    const { llm, host } = setup({ handlers: { llm_start: () => started.promise, llm_stop: () => started.refuse() } });
    const loading = llm.ensureLoaded(QWEN.id).catch((e: unknown) => e);
    await flush(5);
    await llm.cancelLoading();
    expect(await loading).toMatchObject({ name: 'LocalLlmCancelledError' });
    expect(host.callsOf('llm_stop')).toHaveLength(1);
    // With nothing loading, a cancel asks the host for nothing.
    await llm.cancelLoading();
    expect(host.callsOf('llm_stop')).toHaveLength(1);
  });
});

/** A start that the host answers later, refused as the host refuses a start that a stop overtook. */
function deferredStart() {
  let refuse: (reason: string) => void = () => undefined;
  const promise = new Promise<never>((_resolve, reject) => (refuse = reject));
  return {
    promise,
    refuse: () => {
      refuse('llama-server start cancelled: stopped while starting');
      return null;
    },
  };
}

describe('outside the desktop host', () => {
  it('refuses every request; ids outside the phone list as not installed', async () => {
    const llm = createBrowserLocalLlm((id) => LOCAL_MODELS.find((m) => m.id === id));
    const first = await llm.generate('qwen2.5-1.5b', []).catch((e: unknown) => e);
    expect(first).toMatchObject({
      name: 'LocalLlmUnavailableError',
      message: 'Local LLM inference is not available on web. Use the native app.',
    });
    // The first refusal is kept and thrown again.
    await expect(llm.ensureLoaded('llama-3.2-1b')).rejects.toBe(first);
    await expect(llm.ensureLoaded(QWEN.id)).rejects.toBeInstanceOf(LocalLlmNotInstalledError);
    llm.cancelGeneration();
    await expect(llm.unloadAll()).resolves.toBeUndefined();
    expect(llm.getLoadedModelId()).toBeNull();
  });
});

describe('keeping a long conversation inside the context', () => {
  const sent = (fetches: FetchCall[]) =>
    JSON.parse(String(fetches.find((f) => f.url.endsWith('/v1/chat/completions'))!.init?.body)).messages as { content: string }[];
  // A context of 200 tokens leaves 100 beside the answer's half.
  const props = () => Response.json({ default_generation_settings: { n_ctx: 200 } });
  const conversation = [
    { role: 'system' as const, content: 'Be brief.' },
    { role: 'user' as const, content: 'a'.repeat(120) },
    { role: 'assistant' as const, content: 'b'.repeat(120) },
    { role: 'user' as const, content: 'c'.repeat(30) },
  ];

  it.each([
    // The server counts three tokens a text: everything fits.
    ['the server’s own count', () => Response.json({ tokens: [1, 2, 3] }), 0],
    // Without /tokenize, 120 ASCII characters are guessed at 40 tokens: the first exchange is left out.
    ['a guess when the server cannot count', () => new Response('', { status: 404 }), 2],
  ])('counts with %s and leaves out only what does not fit', async (_label, tokenize, dropped) => {
    const told = vi.fn();
    const { llm, fetches } = setup({ props, tokenize, completion: streaming(sse('data: [DONE]')) });
    await llm.generate(QWEN.id, conversation, undefined, { trimToContext: told });
    expect(sent(fetches)).toHaveLength(conversation.length - dropped);
    expect(sent(fetches)[0]).toEqual(conversation[0]);
    expect(told.mock.calls).toEqual(dropped > 0 ? [[dropped]] : []);
  });

  it('asks the server once per text, and not at all for a conversation far from the limit', async () => {
    const { llm, fetches } = setup({
      props,
      tokenize: () => Response.json({ tokens: new Array(20).fill(0) }),
      completion: streaming(sse('data: [DONE]')),
    });
    await llm.generate(QWEN.id, conversation.slice(3), undefined, { trimToContext: () => undefined });
    expect(fetches.filter((f) => f.url.endsWith('/tokenize'))).toHaveLength(0);
    await llm.generate(QWEN.id, conversation, undefined, { trimToContext: () => undefined });
    await llm.generate(QWEN.id, conversation, undefined, { trimToContext: () => undefined });
    const counted = fetches.filter((f) => f.url.endsWith('/tokenize')).map((f) => JSON.parse(String(f.init?.body)).content);
    expect(counted.sort()).toEqual(conversation.map((m) => m.content).sort());
  });

  // A header of its own, the JSON content type included, makes the page ask the server with an
  // OPTIONS request first, a round trip before every answer that follows a pause of a few seconds.
  it.each(['/tokenize', '/v1/chat/completions'])('posts to %s as a simple request, with no header that needs a preflight', async (path) => {
    const { llm, fetches } = setup({
      props,
      tokenize: () => Response.json({ tokens: [1, 2, 3] }),
      completion: streaming(sse('data: [DONE]')),
    });
    await llm.generate(QWEN.id, conversation, undefined, { trimToContext: () => undefined });
    const posts = fetches.filter((f) => f.url.endsWith(path));
    expect(posts.length).toBeGreaterThan(0);
    for (const post of posts) {
      expect(post.init?.method).toBe('POST');
      expect(typeof post.init?.body).toBe('string');
      expect(post.init?.headers).toBeUndefined();
    }
  });

  it('sends a conversation that plainly fits at once, within the call, before anything else runs', async () => {
    const { llm, fetches } = setup({ props, completion: streaming(sse('data: [DONE]')) });
    await llm.ensureLoaded(QWEN.id);
    const answer = llm.generate(QWEN.id, conversation.slice(3), undefined, { trimToContext: () => undefined });
    expect(fetches.filter((f) => f.url.endsWith('/v1/chat/completions'))).toHaveLength(1);
    await answer;
  });

  it('sends everything when the caller does not ask for trimming', async () => {
    const { llm, fetches } = setup({ props, completion: streaming(sse('data: [DONE]')) });
    await llm.generate(QWEN.id, conversation);
    expect(sent(fetches)).toHaveLength(conversation.length);
  });
});

describe('the context a model starts with', () => {
  it('is the chosen one; a new choice starts the loaded model again, the same one does not', async () => {
    let chosen = 8192;
    const { llm, host } = setup({ contextFor: () => chosen });
    await llm.ensureLoaded(QWEN.id);
    await llm.ensureLoaded(QWEN.id);
    chosen = 16384;
    await llm.ensureLoaded(QWEN.id);
    expect(host.callsOf('llm_start').map((call) => call.ctx)).toEqual([8192, 16384]);
    expect(llm.getContextSize()).toBe(16384);
  });
});

describe('what the page shows of the server', () => {
  it('follows every load and answer, whoever asked for it', async () => {
    const { llm } = setup({ completion: streaming(sse(token('a'), 'data: [DONE]')) });
    const views: LocalServerView[] = [];
    llm.watch((view) => views.push(view));
    await llm.generate(QWEN.id, []);
    expect(views).toEqual([
      { loadingModelId: null, loadedModelId: null, contextSize: null, answering: 0 },
      { loadingModelId: QWEN.id, loadedModelId: null, contextSize: null, answering: 0 },
      { loadingModelId: null, loadedModelId: QWEN.id, contextSize: 4096, answering: 0 },
      { loadingModelId: null, loadedModelId: QWEN.id, contextSize: 4096, answering: 1 },
      { loadingModelId: null, loadedModelId: QWEN.id, contextSize: 4096, answering: 0 },
    ]);
  });

  it.each([
    ['a server that answers', () => new Response('ok'), PHI.id, 0],
    [
      'a server the host still records but that has ended',
      // Only the old server refuses; the one started in its place answers.
      (call: number) => (call === 1 ? Promise.reject(new TypeError('connection refused')) : new Response('ok')),
      null,
      1,
    ],
  ])('after a reload, takes over %s', async (_label, health, loaded, starts) => {
    const { llm, host } = setup({
      health,
      props: () => Response.json({ default_generation_settings: { n_ctx: 8192 } }),
      handlers: {
        llm_status: () =>
          host.callsOf('llm_start').length > 0
            ? { running: true, port: 5001, model_id: PHI.id }
            : { running: true, port: 4321, model_id: PHI.id, ctx: 8192 },
      },
      contextFor: () => 8192,
    });
    await llm.recoverRunning();
    expect(llm.getLoadedModelId()).toBe(loaded);
    expect(llm.getContextSize()).toBe(loaded === null ? null : 8192);
    await llm.ensureLoaded(PHI.id).catch(() => undefined);
    expect(host.callsOf('llm_start')).toHaveLength(starts);
  });

  it('after a reload, shows nothing when the host runs no server', async () => {
    const { llm } = setup();
    await llm.recoverRunning();
    expect(llm.getLoadedModelId()).toBeNull();
  });
});
