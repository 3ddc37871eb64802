/**
 * Chat completions on a model on the user's disk. The host starts the local inference server for a
 * catalog model ("llm_start"); the client waits until its /health answers and then streams
 * /v1/chat/completions from it over the loopback interface. Outside the host every request is refused.
 */
import { getHostBridge, isDesktopHost, isLocalLlmSupported, type QuorbleBridge } from './bridge';
import { desktopInvoker } from './commands';
import { t } from '@/lib/i18n';
import { estimateTokens, fitsUncounted, fitToContext, type LocalChatMessage } from './local-context-fit';
import { contextSizeFor, MAX_CONTEXT_TOKENS, startContextFor } from './local-context-size';
import { findLocalModel, type LocalModel } from './local-model-catalog';
import { readUtf8Lines } from '@/lib/utf8-lines';
import { errorText } from '@/lib/failures';

export type { LocalChatMessage } from './local-context-fit';

export interface GenerateOptions {
  temperature?: number;
  /** Token limit (`max_tokens`). */
  nPredict?: number;
  stop?: string[];
  /** Told why the answer ended ("stop", "length", …) when the server says so. */
  onFinish?: (reason: string) => void;
  /** Told how fast the answer was written, once it has ended. */
  onStats?: (stats: AnswerStats) => void;
  /**
   * Given: the oldest turns that do not fit the context beside the answer are left out, and this
   * is told how many messages were.
   */
  trimToContext?: (dropped: number) => void;
}

/** How fast an answer was written. */
export interface AnswerStats {
  tokens: number;
  tokensPerSecond: number;
  /** Whether the server timed it (else the client counted the pieces as they arrived). */
  fromServer: boolean;
}

/** What the page knows of the local server, whoever asked for it; for the screens that show it. */
export interface LocalServerView {
  /** The model being loaded now (the latest load when several overlap). */
  loadingModelId: string | null;
  loadedModelId: string | null;
  /** The context, in tokens, the loaded model runs with. */
  contextSize: number | null;
  /** How many answers are being written now. */
  answering: number;
}

/** What runs on the host now, as far as it knows. */
export interface LocalServerStatus {
  modelId: string | null;
  /** Physical memory the server holds; null when the host cannot tell. */
  memoryBytes: number | null;
}

export type TokenCallback = (token: string) => void;

export class LocalLlmUnavailableError extends Error {
  override readonly name = 'LocalLlmUnavailableError';
}

/** A load that the user cancelled; not a failure to show. */
export class LocalLlmCancelledError extends Error {
  override readonly name = 'LocalLlmCancelledError';
  constructor() {
    super('Loading the model was cancelled.');
  }
}

export function isCancelledLoad(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'LocalLlmCancelledError';
}

export class LocalLlmNotInstalledError extends Error {
  override readonly name = 'LocalLlmNotInstalledError';
  constructor(readonly modelId: string) {
    super(t('local_chat.errors.not_installed', { modelId }));
  }
}

export { contextSizeFor, MAX_CONTEXT_TOKENS };

export const DEFAULT_TEMPERATURE = 0.7;
/** The token limit when neither the caller nor the server's context says otherwise. */
export const DEFAULT_MAX_TOKENS = MAX_CONTEXT_TOKENS / 2;
export const READY_TIMEOUT_MS = 180_000;
export const READY_POLL_MS = 500;
/** A server that takes longer than this to answer at all is not taken over from an earlier page. */
const RECOVERY_PROBE_MS = 10_000;

export interface LocalLlm {
  ensureLoaded(modelId: string): Promise<void>;
  /** Stops a load under way (and any server the host runs); the load fails with LocalLlmCancelledError. */
  cancelLoading(): Promise<void>;
  /** Resolves with the whole answer; a cancelled generation resolves with the text so far. */
  generate(modelId: string, messages: LocalChatMessage[], onToken?: TokenCallback, options?: GenerateOptions): Promise<string>;
  cancelGeneration(): void;
  unload(modelId: string): Promise<void>;
  unloadAll(): Promise<void>;
  getLoadedModelId(): string | null;
  /** The context, in tokens, that the loaded model's server runs with; null when none is loaded. */
  getContextSize(): number | null;
  /** The host's view of the running server; null outside the host or when it cannot be asked. */
  serverStatus(): Promise<LocalServerStatus | null>;
  /**
   * Takes over a server the host still runs for an earlier page (one reloaded meanwhile), once
   * per page: it then counts as loaded (or loading, while it still loads). Loads wait for it.
   */
  recoverRunning(): Promise<void>;
  /** Calls `listener` with the view now and after every change of it; the result stops that. */
  watch(listener: (view: LocalServerView) => void): () => void;
  isLocalLlmSupported(): boolean;
}

/**
 * The token limit of an answer that the caller did not limit: half the context the server runs
 * with, so that the conversation keeps the other half.
 */
export function answerTokenLimit(contextSize: number | null): number {
  return contextSize !== null && contextSize > 0 ? Math.max(1, Math.floor(contextSize / 2)) : DEFAULT_MAX_TOKENS;
}

export function completionBody(
  modelId: string,
  messages: LocalChatMessage[],
  options: GenerateOptions = {},
  contextSize: number | null = null,
): Record<string, unknown> {
  const body: Record<string, unknown> = {
    model: modelId,
    messages,
    stream: true,
    temperature: options.temperature ?? DEFAULT_TEMPERATURE,
    max_tokens: maxTokensOf(options, contextSize),
  };
  if (options.stop && options.stop.length > 0) body.stop = options.stop;
  return body;
}

function maxTokensOf(options: GenerateOptions, contextSize: number | null): number {
  return options.nPredict ?? answerTokenLimit(contextSize);
}

interface StreamChunk {
  /** The text this chunk adds; null when it adds none. */
  content: string | null;
  /** Why the answer ended, on the chunk that ends it. */
  finishReason: string | null;
  /** The server's own timing of the answer, on the chunk that ends it. */
  timings: { tokens: number; tokensPerSecond: number } | null;
}

const positive = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

function timingsOf(value: unknown): StreamChunk['timings'] {
  const timings = value as { predicted_n?: unknown; predicted_per_second?: unknown } | null | undefined;
  if (!positive(timings?.predicted_n) || !positive(timings?.predicted_per_second)) return null;
  return { tokens: timings.predicted_n, tokensPerSecond: timings.predicted_per_second };
}

/** One streamed chunk line ("data: {…}"); null for anything that is not a chunk. */
function parseChunk(json: string): StreamChunk | null {
  let chunk: unknown;
  try {
    chunk = JSON.parse(json);
  } catch {
    return null;
  }
  const choices = (chunk as { choices?: unknown } | null)?.choices;
  const timings = timingsOf((chunk as { timings?: unknown } | null)?.timings);
  const first = Array.isArray(choices)
    ? (choices[0] as { delta?: { content?: unknown }; finish_reason?: unknown } | undefined)
    : undefined;
  const content = first?.delta?.content;
  const reason = first?.finish_reason;
  return {
    content: typeof content === 'string' && content !== '' ? content : null,
    finishReason: typeof reason === 'string' && reason !== '' ? reason : null,
    timings,
  };
}

/**
 * Counts the pieces of an answer as they arrive: the server sends one token per piece. The time
 * runs from the first piece to the last, as the server's own timing of the writing does.
 */
function pieceClock(now: () => number) {
  let pieces = 0;
  let first = 0;
  let last = 0;
  return {
    piece() {
      last = now();
      if (pieces === 0) first = last;
      pieces += 1;
    },
    stats(): AnswerStats | null {
      const seconds = (last - first) / 1000;
      if (pieces < 2 || seconds <= 0) return null;
      return { tokens: pieces, tokensPerSecond: (pieces - 1) / seconds, fromServer: false };
    },
  };
}

/** The context a running server reports on /props; null when it does not say. */
async function reportedContextSize(doFetch: typeof fetch, port: number): Promise<number | null> {
  try {
    const response = await doFetch(`http://127.0.0.1:${port}/props`);
    if (!response.ok) return null;
    const props = (await response.json()) as { default_generation_settings?: { n_ctx?: unknown } } | null;
    const size = props?.default_generation_settings?.n_ctx;
    return positive(size) && Number.isInteger(size) ? size : null;
  } catch {
    return null;
  }
}


function isPort(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value > 0 && value <= 65535;
}

/**
 * A JSON POST to the local server as a simple cross-origin request: the body goes as the default
 * text type, which the server parses as JSON all the same. With an "application/json" type the
 * browser first sends a preflight OPTIONS and remembers its answer only for a few seconds (the
 * server sets no max-age), so the first answer after a pause would wait for one more round trip.
 */
function postJson(body: unknown): RequestInit {
  return { method: 'POST', body: JSON.stringify(body) };
}

/** How many tokens the server counts in a text; null when it cannot say (no /tokenize). */
async function serverTokenCount(doFetch: typeof fetch, port: number, text: string): Promise<number | null> {
  try {
    const response = await doFetch(`http://127.0.0.1:${port}/tokenize`, postJson({ content: text }));
    if (!response.ok) return null;
    const tokens = ((await response.json()) as { tokens?: unknown } | null)?.tokens;
    return Array.isArray(tokens) ? tokens.length : null;
  } catch {
    return null;
  }
}

export interface DesktopLocalLlmDeps {
  getBridge?: () => QuorbleBridge | undefined;
  fetch?: typeof fetch;
  findModel?: (id: string) => LocalModel | undefined;
  /** The context a model is started with. */
  contextFor?: (model: LocalModel) => number;
  /** Milliseconds, for measuring answers the server does not time. */
  now?: () => number;
}

export function createDesktopLocalLlm({
  getBridge = getHostBridge,
  fetch: doFetch = (...args) => fetch(...args),
  findModel = findLocalModel,
  contextFor = startContextFor,
  now = () => performance.now(),
}: DesktopLocalLlmDeps = {}): LocalLlm {
  let loadedModelId: string | null = null;
  let port: number | null = null;
  // What the server reports it runs with, and what it was started with (what a choice is compared to).
  let contextSize: number | null = null;
  let startedContext: number | null = null;
  let current: AbortController | null = null;
  let answering = 0;
  // The loads under way and their models; a cancel ends all of them.
  const loads = new Map<AbortController, string>();
  // Bumped by every start, so that a start that failed after a later one began leaves that one be.
  let starts = 0;
  let recovery: Promise<void> | null = null;
  // The loaded server's counts of texts already sent, so a long conversation is counted only once.
  const tokenCounts = new Map<string, number>();
  const listeners = new Set<(view: LocalServerView) => void>();

  const invoke = desktopInvoker(getBridge, () => new LocalLlmUnavailableError(t('local_chat.errors.no_desktop_runtime')));

  const view = (): LocalServerView => ({
    loadingModelId: [...loads.values()].at(-1) ?? null,
    loadedModelId,
    contextSize,
    answering,
  });
  const emit = () => {
    const now = view();
    for (const listener of listeners) listener(now);
  };

  function setLoaded(modelId: string | null, serverPort: number | null, reported: number | null, started: number | null) {
    if (modelId !== loadedModelId || serverPort !== port) tokenCounts.clear();
    loadedModelId = modelId;
    port = serverPort;
    contextSize = reported;
    startedContext = started;
  }

  async function waitUntilReady(serverPort: number, cancelled: AbortSignal): Promise<void> {
    const deadline = Date.now() + READY_TIMEOUT_MS;
    let last = 'no response';
    while (Date.now() < deadline) {
      if (cancelled.aborted) throw new LocalLlmCancelledError();
      // A server that accepts the connection but never answers must not hold the wait past its end.
      const attempt = new AbortController();
      const timer = setTimeout(() => attempt.abort(), Math.max(0, deadline - Date.now()));
      const onCancel = () => attempt.abort();
      cancelled.addEventListener('abort', onCancel);
      try {
        const response = await doFetch(`http://127.0.0.1:${serverPort}/health`, { signal: attempt.signal });
        if (response.ok) return;
        last = `health ${response.status}`;
      } catch (error) {
        if (!attempt.signal.aborted) last = errorText(error, String(error));
      } finally {
        clearTimeout(timer);
        cancelled.removeEventListener('abort', onCancel);
      }
      if (cancelled.aborted) throw new LocalLlmCancelledError();
      await new Promise<void>((resolve) => {
        const pause = setTimeout(done, READY_POLL_MS);
        function done() {
          clearTimeout(pause);
          cancelled.removeEventListener('abort', done);
          resolve();
        }
        cancelled.addEventListener('abort', done);
      });
    }
    throw new LocalLlmUnavailableError(t('local_chat.errors.not_ready', { last }));
  }

  /** The host's record of its server; null when the host cannot be asked. */
  async function hostStatus() {
    try {
      return await invoke('llm_status');
    } catch {
      return null;
    }
  }

  async function isStillRunning(knownPort: number): Promise<boolean> {
    const status = await hostStatus();
    return status?.running === true && status.port === knownPort;
  }

  /** Runs `body` as a load of `modelId`: shown as loading, ended by a cancel. */
  async function asLoad<T>(modelId: string, body: (load: AbortController) => Promise<T>): Promise<T> {
    const load = new AbortController();
    loads.set(load, modelId);
    emit();
    try {
      return await body(load);
    } finally {
      loads.delete(load);
      emit();
    }
  }

  async function recover(): Promise<void> {
    const status = await hostStatus();
    const modelId = status?.model_id;
    const serverPort = status?.port;
    if (status?.running !== true || typeof modelId !== 'string' || !isPort(serverPort)) return;
    await asLoad(modelId, async (load) => {
      // The host still records a server that has ended by itself: that one refuses the connection
      // and there is nothing to take over. One still loading its model is waited for.
      const probe = new AbortController();
      const timer = setTimeout(() => probe.abort(), RECOVERY_PROBE_MS);
      const onCancel = () => probe.abort();
      load.signal.addEventListener('abort', onCancel);
      try {
        const first = await doFetch(`http://127.0.0.1:${serverPort}/health`, { signal: probe.signal });
        if (!first.ok) await waitUntilReady(serverPort, load.signal);
      } catch {
        return;
      } finally {
        clearTimeout(timer);
        load.signal.removeEventListener('abort', onCancel);
      }
      if (load.signal.aborted) return;
      const reported = await reportedContextSize(doFetch, serverPort);
      const started = typeof status.ctx === 'number' ? status.ctx : reported;
      setLoaded(modelId, serverPort, reported ?? started, started);
    });
  }

  function recoverRunning(): Promise<void> {
    recovery ??= recover().catch(() => undefined);
    return recovery;
  }

  async function ensureLoaded(modelId: string): Promise<void> {
    const model = findModel(modelId);
    if (!model) throw new LocalLlmNotInstalledError(modelId);
    await recoverRunning();
    const ctx = contextFor(model);
    if (loadedModelId === modelId && port !== null && startedContext === ctx && (await isStillRunning(port))) return;
    const mine = ++starts;
    // The host stops the running server before it starts another, also when the start then fails.
    const stopped = () => {
      if (mine === starts) setLoaded(null, null, null, null);
    };
    await asLoad(modelId, async (load) => {
      let result;
      try {
        result = await invoke('llm_start', { modelId, modelPath: model.fileName, ctx });
      } catch (error) {
        stopped();
        // The host refuses a start that a stop overtook; that refusal is the cancel.
        if (load.signal.aborted) throw new LocalLlmCancelledError();
        throw error;
      }
      if (load.signal.aborted) throw new LocalLlmCancelledError();
      const startedPort = result?.port;
      if (!isPort(startedPort)) {
        stopped();
        throw new LocalLlmUnavailableError(t('local_chat.errors.not_running'));
      }
      try {
        await waitUntilReady(startedPort, load.signal);
      } catch (error) {
        // A server that never became ready would keep its memory with nobody to use it. Another
        // start may have replaced it meanwhile: that one is not ours to stop. (A cancel has
        // stopped it already.)
        if (!load.signal.aborted && (await isStillRunning(startedPort))) await invoke('llm_stop').catch(() => undefined);
        stopped();
        throw error;
      }
      setLoaded(modelId, startedPort, (await reportedContextSize(doFetch, startedPort)) ?? ctx, ctx);
    });
  }

  async function cancelLoading(): Promise<void> {
    if (loads.size === 0) return;
    for (const load of loads.keys()) load.abort();
    // The host ends a start still under way too, so nothing is left running; the server that was
    // loaded before went with the start that replaced it.
    setLoaded(null, null, null, null);
    emit();
    await invoke('llm_stop').catch(() => undefined);
  }

  async function countTokens(text: string): Promise<number> {
    const known = tokenCounts.get(text);
    if (known !== undefined) return known;
    const counted = port === null ? null : await serverTokenCount(doFetch, port, text);
    if (counted === null) return estimateTokens(text);
    tokenCounts.set(text, counted);
    return counted;
  }

  /** What the conversation may hold beside the answer; null when the caller does not trim. */
  function budgetOf(options: GenerateOptions | undefined): number | null {
    if (!options?.trimToContext || contextSize === null) return null;
    return contextSize - maxTokensOf(options, contextSize);
  }

  async function fitted(messages: LocalChatMessage[], budget: number, told: (dropped: number) => void): Promise<LocalChatMessage[]> {
    const fit = await fitToContext(messages, budget, countTokens);
    if (fit.dropped > 0) told(fit.dropped);
    return fit.messages;
  }

  async function generate(
    modelId: string,
    messages: LocalChatMessage[],
    onToken?: TokenCallback,
    options?: GenerateOptions,
  ): Promise<string> {
    // A server this page started serves its model until this page stops or replaces it, which
    // clears `loadedModelId`; asking the host first would cost every answer a round trip. A server
    // that went away by itself refuses the connection: then it is asked about and started again.
    const trusted = loadedModelId === modelId && port !== null;
    if (!trusted) await ensureLoaded(modelId);
    if (port === null) throw new LocalLlmUnavailableError(t('local_chat.errors.not_running'));
    const controller = new AbortController();
    current = controller;
    answering += 1;
    emit();
    let answer = '';
    let timed: AnswerStats | null = null;
    const clock = pieceClock(now);
    try {
      // A conversation that plainly fits is sent without waiting even a microtask: the request then
      // leaves within the Send click, before the page draws the message just sent, and that drawing
      // overlaps the server's work instead of preceding it.
      const budget = budgetOf(options);
      const sent =
        budget === null || fitsUncounted(messages, budget) ? messages : await fitted(messages, budget, options!.trimToContext!);
      const request = () =>
        doFetch(`http://127.0.0.1:${port}/v1/chat/completions`, {
          ...postJson(completionBody(modelId, sent, options, contextSize)),
          signal: controller.signal,
        });
      let response: Response;
      try {
        response = await request();
      } catch (error) {
        if (!trusted || controller.signal.aborted) throw error;
        await ensureLoaded(modelId);
        response = await request();
      }
      if (!response.ok || !response.body) {
        const text = (await response.text().catch(() => '')).trim();
        throw new LocalLlmUnavailableError(
          text === ''
            ? t('local_chat.errors.completion_failed', { status: response.status })
            : t('local_chat.errors.completion_failed_with_text', { status: response.status, text }),
        );
      }
      await readUtf8Lines(
        response.body,
        (raw) => {
          const line = raw.trim();
          if (!line.startsWith('data:')) return true;
          const data = line.slice(5).trim();
          if (data === '[DONE]') return false;
          const chunk = parseChunk(data);
          if (chunk?.content != null) {
            const piece = chunk.content;
            clock.piece();
            answer += piece;
            try {
              onToken?.(piece);
            } catch {
              // A failing display must not end the answer.
            }
          }
          if (chunk?.finishReason != null) options?.onFinish?.(chunk.finishReason);
          if (chunk?.timings != null) timed = { ...chunk.timings, fromServer: true };
          return true;
        },
        controller.signal,
      );
      return answer;
    } catch (error) {
      if (controller.signal.aborted) return answer;
      throw error;
    } finally {
      if (current === controller) current = null;
      answering -= 1;
      emit();
      const stats = timed ?? clock.stats();
      if (stats) options?.onStats?.(stats);
    }
  }

  async function forget(): Promise<void> {
    try {
      await invoke('llm_stop');
    } finally {
      setLoaded(null, null, null, null);
      emit();
    }
  }

  async function serverStatus(): Promise<LocalServerStatus | null> {
    try {
      const status = await invoke('llm_status');
      if (status?.running !== true) return { modelId: null, memoryBytes: null };
      return {
        modelId: typeof status.model_id === 'string' ? status.model_id : null,
        memoryBytes: typeof status.memory_bytes === 'number' ? status.memory_bytes : null,
      };
    } catch {
      return null;
    }
  }

  return {
    ensureLoaded,
    cancelLoading,
    generate,
    cancelGeneration: () => current?.abort(),
    unload: async (modelId) => {
      if (loadedModelId === modelId) await forget();
    },
    unloadAll: forget,
    getLoadedModelId: () => loadedModelId,
    getContextSize: () => contextSize,
    serverStatus,
    recoverRunning,
    watch(listener) {
      listeners.add(listener);
      listener(view());
      return () => listeners.delete(listener);
    },
    isLocalLlmSupported,
  };
}

/** Outside the host: a fixed refusal, the same error object every time. */
export function createBrowserLocalLlm(findModel: (id: string) => LocalModel | undefined = findLocalModel): LocalLlm {
  let refusal: LocalLlmUnavailableError | null = null;
  const refuse = async (modelId: string): Promise<never> => {
    if (!findModel(modelId)) throw new LocalLlmNotInstalledError(modelId);
    refusal ??= new LocalLlmUnavailableError(t('local_chat.errors.web'));
    throw refusal;
  };
  return {
    ensureLoaded: refuse,
    cancelLoading: async () => undefined,
    generate: refuse,
    cancelGeneration: () => undefined,
    unload: async () => undefined,
    unloadAll: async () => undefined,
    getLoadedModelId: () => null,
    getContextSize: () => null,
    serverStatus: async () => null,
    recoverRunning: async () => undefined,
    watch(listener) {
      listener({ loadingModelId: null, loadedModelId: null, contextSize: null, answering: 0 });
      return () => undefined;
    },
    isLocalLlmSupported,
  };
}

export function createLocalLlmFacade(
  desktop: LocalLlm,
  browser: LocalLlm,
  isHost: () => boolean = isDesktopHost,
): LocalLlm {
  const pick = () => (isHost() ? desktop : browser);
  return {
    ensureLoaded: (id) => pick().ensureLoaded(id),
    cancelLoading: () => pick().cancelLoading(),
    generate: (id, messages, onToken, options) => pick().generate(id, messages, onToken, options),
    cancelGeneration: () => pick().cancelGeneration(),
    unload: (id) => pick().unload(id),
    unloadAll: () => pick().unloadAll(),
    getLoadedModelId: () => pick().getLoadedModelId(),
    getContextSize: () => pick().getContextSize(),
    serverStatus: () => pick().serverStatus(),
    recoverRunning: () => pick().recoverRunning(),
    watch: (listener) => pick().watch(listener),
    isLocalLlmSupported: () => isLocalLlmSupported(),
  };
}

export const localLlm: LocalLlm = createLocalLlmFacade(createDesktopLocalLlm(), createBrowserLocalLlm());
