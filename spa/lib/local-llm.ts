/**
 * Chat completions on a model on the user's disk. The host starts the local inference server for a
 * catalog model ("llm_start"); the client waits until its /health answers and then streams
 * /v1/chat/completions from it over the loopback interface. Outside the host every request is refused.
 */
import { getHostBridge, isDesktopHost, isLocalLlmSupported, type QuorbleBridge } from './desktop-bridge';
import { desktopInvoker } from './desktop-commands';
import { t } from './i18n';
import { findLocalModel, type LocalModel } from './local-models';
import { readUtf8Lines } from './utf8-lines';

export interface LocalChatMessage {
  role: 'system' | 'user' | 'assistant';
  content: string;
}

export interface GenerateOptions {
  temperature?: number;
  /** Token limit (`max_tokens`). */
  nPredict?: number;
  stop?: string[];
  /** Told why the answer ended ("stop", "length", …) when the server says so. */
  onFinish?: (reason: string) => void;
}

export type TokenCallback = (token: string) => void;

export class LocalLlmUnavailableError extends Error {
  override readonly name = 'LocalLlmUnavailableError';
}

export class LocalLlmNotInstalledError extends Error {
  override readonly name = 'LocalLlmNotInstalledError';
  constructor(readonly modelId: string) {
    super(t('local_chat.errors.not_installed', { modelId }));
  }
}

export const DEFAULT_TEMPERATURE = 0.7;
export const DEFAULT_MAX_TOKENS = 512;
/** Larger contexts cost memory that an ordinary desktop does not have to spare. */
export const MAX_CONTEXT_TOKENS = 4096;
export const READY_TIMEOUT_MS = 180_000;
export const READY_POLL_MS = 500;

export interface LocalLlm {
  ensureLoaded(modelId: string): Promise<void>;
  /** Resolves with the whole answer; a cancelled generation resolves with the text so far. */
  generate(modelId: string, messages: LocalChatMessage[], onToken?: TokenCallback, options?: GenerateOptions): Promise<string>;
  cancelGeneration(): void;
  unload(modelId: string): Promise<void>;
  unloadAll(): Promise<void>;
  getLoadedModelId(): string | null;
  isLocalLlmSupported(): boolean;
}

/** The context size handed to the server: the model's own, capped. */
export function contextSizeFor(model: LocalModel): number {
  const limit = model.contextLimit > 0 ? model.contextLimit : MAX_CONTEXT_TOKENS;
  return Math.min(limit, MAX_CONTEXT_TOKENS);
}

export function completionBody(
  modelId: string,
  messages: LocalChatMessage[],
  options: GenerateOptions = {},
): Record<string, unknown> {
  const body: Record<string, unknown> = {
    model: modelId,
    messages,
    stream: true,
    temperature: options.temperature ?? DEFAULT_TEMPERATURE,
    max_tokens: options.nPredict ?? DEFAULT_MAX_TOKENS,
  };
  if (options.stop && options.stop.length > 0) body.stop = options.stop;
  return body;
}

interface StreamChunk {
  /** The text this chunk adds; null when it adds none. */
  content: string | null;
  /** Why the answer ended, on the chunk that ends it. */
  finishReason: string | null;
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
  const first = Array.isArray(choices)
    ? (choices[0] as { delta?: { content?: unknown }; finish_reason?: unknown } | undefined)
    : undefined;
  const content = first?.delta?.content;
  const reason = first?.finish_reason;
  return {
    content: typeof content === 'string' && content !== '' ? content : null,
    finishReason: typeof reason === 'string' && reason !== '' ? reason : null,
  };
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

function isPort(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value > 0 && value <= 65535;
}

export interface DesktopLocalLlmDeps {
  getBridge?: () => QuorbleBridge | undefined;
  fetch?: typeof fetch;
  findModel?: (id: string) => LocalModel | undefined;
}

export function createDesktopLocalLlm({
  getBridge = getHostBridge,
  fetch: doFetch = (...args) => fetch(...args),
  findModel = findLocalModel,
}: DesktopLocalLlmDeps = {}): LocalLlm {
  let loadedModelId: string | null = null;
  let port: number | null = null;
  let current: AbortController | null = null;

  const invoke = desktopInvoker(getBridge, () => new LocalLlmUnavailableError(t('local_chat.errors.no_desktop_runtime')));

  async function waitUntilReady(serverPort: number): Promise<void> {
    const deadline = Date.now() + READY_TIMEOUT_MS;
    let last = 'no response';
    while (Date.now() < deadline) {
      // A server that accepts the connection but never answers must not hold the wait past its end.
      const attempt = new AbortController();
      const timer = setTimeout(() => attempt.abort(), Math.max(0, deadline - Date.now()));
      try {
        const response = await doFetch(`http://127.0.0.1:${serverPort}/health`, { signal: attempt.signal });
        if (response.ok) return;
        last = `health ${response.status}`;
      } catch (error) {
        if (!attempt.signal.aborted) last = messageOf(error);
      } finally {
        clearTimeout(timer);
      }
      await new Promise((resolve) => setTimeout(resolve, READY_POLL_MS));
    }
    throw new LocalLlmUnavailableError(t('local_chat.errors.not_ready', { last }));
  }

  async function isStillRunning(knownPort: number): Promise<boolean> {
    try {
      const status = await invoke('llm_status');
      return status?.running === true && status.port === knownPort;
    } catch {
      return false;
    }
  }

  async function ensureLoaded(modelId: string): Promise<void> {
    if (loadedModelId === modelId && port !== null && (await isStillRunning(port))) return;
    const model = findModel(modelId);
    if (!model) throw new LocalLlmNotInstalledError(modelId);
    const result = await invoke('llm_start', {
      modelId,
      modelPath: model.fileName,
      ctx: contextSizeFor(model),
    });
    const startedPort = result?.port;
    if (!isPort(startedPort)) throw new LocalLlmUnavailableError(t('local_chat.errors.not_running'));
    try {
      await waitUntilReady(startedPort);
    } catch (error) {
      // A server that never became ready would keep its memory with nobody to use it. Another
      // start may have replaced it meanwhile: that one is not ours to stop.
      if (await isStillRunning(startedPort)) await invoke('llm_stop').catch(() => undefined);
      throw error;
    }
    loadedModelId = modelId;
    port = startedPort;
  }

  async function generate(
    modelId: string,
    messages: LocalChatMessage[],
    onToken?: TokenCallback,
    options?: GenerateOptions,
  ): Promise<string> {
    await ensureLoaded(modelId);
    if (port === null) throw new LocalLlmUnavailableError(t('local_chat.errors.not_running'));
    const controller = new AbortController();
    current = controller;
    let answer = '';
    try {
      const response = await doFetch(`http://127.0.0.1:${port}/v1/chat/completions`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(completionBody(modelId, messages, options)),
        signal: controller.signal,
      });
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
            answer += piece;
            try {
              onToken?.(piece);
            } catch {
              // A failing display must not end the answer.
            }
          }
          if (chunk?.finishReason != null) options?.onFinish?.(chunk.finishReason);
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
    }
  }

  async function forget(): Promise<void> {
    try {
      await invoke('llm_stop');
    } finally {
      loadedModelId = null;
      port = null;
    }
  }

  return {
    ensureLoaded,
    generate,
    cancelGeneration: () => current?.abort(),
    unload: async (modelId) => {
      if (loadedModelId === modelId) await forget();
    },
    unloadAll: forget,
    getLoadedModelId: () => loadedModelId,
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
    generate: refuse,
    cancelGeneration: () => undefined,
    unload: async () => undefined,
    unloadAll: async () => undefined,
    getLoadedModelId: () => null,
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
    generate: (id, messages, onToken, options) => pick().generate(id, messages, onToken, options),
    cancelGeneration: () => pick().cancelGeneration(),
    unload: (id) => pick().unload(id),
    unloadAll: () => pick().unloadAll(),
    getLoadedModelId: () => pick().getLoadedModelId(),
    isLocalLlmSupported: () => isLocalLlmSupported(),
  };
}

export const localLlm: LocalLlm = createLocalLlmFacade(createDesktopLocalLlm(), createBrowserLocalLlm());
