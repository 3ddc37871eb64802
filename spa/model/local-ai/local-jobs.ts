/**
 * Answers of local assistants inside service chats: the desktop program generates them with a
 * model on this machine and hands the text to the service.
 *
 * The jobs belong to the page, not to the open chat: leaving a chat does not stop them, and their
 * text reaches the open chat whenever it holds the answer. They run one at a time, in the order
 * they were asked for: a job for another model would restart the local server under the running
 * one. A job that fails is reported as failed (never its partial text as the answer); a job the
 * user stopped hands over what it had written.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { AssistantRecord, MessageRecord } from '@/api/chat-records';
import type { LocalCompletion } from '@/api/send';
import type { LocalChatMessage, LocalLlm } from '@/host/local-llm';
import { withText, type WebSearchSummary } from '@/model/chat/answer-events';
import { errorText } from '@/lib/failures';

export const DEFAULT_LOCAL_TEMPERATURE = 0.7;
export const DEFAULT_LOCAL_MAX_TOKENS = 512;
export const WEB_SEARCH_PREAMBLE = "Web search results for the user's question (use these facts; cite sources when relevant):";

export interface LocalJobRequest {
  /** The service's id of the answer to produce. */
  uuid: string;
  modelId: string | null;
  /** The block (message hash) the answer belongs to. */
  blockKey: string;
  question: string;
  assistant: AssistantRecord;
  webSearch?: WebSearchSummary | null;
}

export interface LocalJobsState {
  /** Answers whose job is waiting or running (`localJobsInFlight`). */
  inFlight: string[];
  running: string | null;
}

export interface LocalJobTexts {
  noOutput: string;
  noModelTitle: string;
  noModel: string;
  notInstalled: (modelId: string) => string;
  unavailableTitle: string;
  errorTitle: string;
  desktopOnly: string;
}

export interface LocalJobsDeps {
  llm: Pick<LocalLlm, 'ensureLoaded' | 'generate' | 'cancelGeneration'>;
  /** Changes the answer with this id wherever the open chat holds it. */
  updateAnswer: (uuid: string, change: (answer: MessageRecord) => MessageRecord) => void;
  report: (uuid: string, completion: LocalCompletion) => Promise<void>;
  /** Catalog ids of the installed models, in catalog order. */
  installedModels: () => Promise<string[]>;
  isDesktop: () => boolean;
  alert: (title: string, message: string) => void;
  texts: () => LocalJobTexts;
}

/** The messages a local model gets: the assistant's instructions, the search results, the question. */
export function localJobMessages(assistant: AssistantRecord, question: string, webSearch?: WebSearchSummary | null): LocalChatMessage[] {
  const messages: LocalChatMessage[] = [];
  if (typeof assistant.prompt === 'string' && assistant.prompt !== '') messages.push({ role: 'system', content: assistant.prompt });
  if (webSearch) {
    let content = `${WEB_SEARCH_PREAMBLE}\n${webSearch.summary}`;
    if (webSearch.citations.length > 0) {
      const lines = webSearch.citations.map((c, i) => `[${i + 1}] ${c.title || c.url || ''} — ${c.url ?? ''}`);
      content += `\n\nSources:\n${lines.join('\n')}`;
    }
    messages.push({ role: 'system', content });
  }
  messages.push({ role: 'user', content: question });
  return messages;
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}


const isUnavailable = (error: unknown) => (error as { name?: unknown } | null)?.name === 'LocalLlmUnavailableError';

function failedAnswer(answer: MessageRecord, message: string): MessageRecord {
  return {
    ...answer,
    status: { ...(answer.status ?? {}), sys_name: 'error' },
    error_type: 'local_llm_error',
    error_message: message,
    is_typing: false,
    stream_complete_received: true,
  };
}

interface Job extends LocalJobRequest {
  stopped: boolean;
}

export function createLocalJobs(deps: LocalJobsDeps) {
  const store = createStore<LocalJobsState>(() => ({ inFlight: [], running: null }));
  const waiting: Job[] = [];
  let current: Job | null = null;
  let pumping = false;

  const setInFlight = () =>
    store.setState({ inFlight: [...(current ? [current.uuid] : []), ...waiting.map((j) => j.uuid)], running: current?.uuid ?? null });

  const fail = (uuid: string, message: string) => deps.updateAnswer(uuid, (a) => failedAnswer(a, message));

  async function chooseModel(job: Job): Promise<string | null> {
    const installed = await deps.installedModels().catch(() => [] as string[]);
    const named = job.modelId ?? (typeof job.assistant.settings?.local_model_id === 'string' && job.assistant.settings.local_model_id !== '' ? job.assistant.settings.local_model_id : null);
    if (named !== null) return installed.includes(named) ? named : Promise.reject(new Error(deps.texts().notInstalled(named)));
    return installed[0] ?? null;
  }

  async function run(job: Job): Promise<void> {
    const texts = deps.texts();
    deps.updateAnswer(job.uuid, (a) => ({ ...a, stream_complete_received: true }));
    let streamed = '';
    let pieces = 0;
    let modelId: string | null = null;
    try {
      modelId = await chooseModel(job);
      if (modelId === null) {
        fail(job.uuid, texts.noModel);
        deps.alert(texts.noModelTitle, texts.noModel);
        await deps.report(job.uuid, { response: '', error: texts.noModel }).catch(() => undefined);
        return;
      }
      // Loading a model takes long and cannot be cancelled: a stop meanwhile is honoured here.
      await deps.llm.ensureLoaded(modelId);
      if (job.stopped) throw new Error(texts.noOutput);
      const settings = job.assistant.settings ?? {};
      const generated = await deps.llm.generate(
        modelId,
        localJobMessages(job.assistant, job.question, job.webSearch),
        (piece) => {
          if (job.stopped) {
            // Stopped in the moment before the generation could be cancelled.
            deps.llm.cancelGeneration();
            return;
          }
          pieces += 1;
          streamed += piece;
          deps.updateAnswer(job.uuid, (a) => ({ ...withText(a, streamed), is_typing: true }));
        },
        { temperature: numberOr(settings.temperature, DEFAULT_LOCAL_TEMPERATURE), nPredict: numberOr(settings.max_tokens, DEFAULT_LOCAL_MAX_TOKENS) },
      );
      const answer = job.stopped ? streamed : generated;
      if (answer.trim() === '') throw new Error(texts.noOutput);
      deps.updateAnswer(job.uuid, (a) => ({
        ...withText(a, answer),
        status: { ...(a.status ?? {}), sys_name: 'success' },
        is_typing: false,
        stream_complete_received: true,
        stopped: job.stopped || undefined,
      }));
      await deps.report(job.uuid, { response: answer, local_model_id: modelId, tokens_used: pieces > 0 ? pieces : Math.ceil(answer.length / 4) });
    } catch (error) {
      const message = errorText(error, String(error));
      if (isUnavailable(error)) {
        // Nothing is reported: the answer stays open on the service and can be run again here.
        deps.alert(texts.unavailableTitle, message);
        fail(job.uuid, message);
        return;
      }
      const completion: LocalCompletion = { response: streamed, error: message };
      if (modelId !== null) completion.local_model_id = modelId;
      await deps.report(job.uuid, completion).catch(() => undefined);
      deps.alert(texts.errorTitle, message);
      fail(job.uuid, message);
    }
  }

  async function pump(): Promise<void> {
    if (pumping) return;
    pumping = true;
    try {
      while (waiting.length > 0) {
        current = waiting.shift()!;
        setInFlight();
        try {
          await run(current);
        } finally {
          current = null;
          setInFlight();
        }
      }
    } finally {
      pumping = false;
    }
  }

  return {
    store,
    /**
     * Asks for an answer. Yields false when it is already waiting or running (the send and the
     * stream's announcement may both ask) and when this is no desktop program.
     */
    start(request: LocalJobRequest): boolean {
      if (store.getState().inFlight.includes(request.uuid)) return false;
      if (!deps.isDesktop()) {
        // The answer stays open on the service: the desktop program can still produce it.
        fail(request.uuid, deps.texts().desktopOnly);
        return false;
      }
      waiting.push({ ...request, stopped: false });
      deps.updateAnswer(request.uuid, (a) => ({ ...a, stream_complete_received: true }));
      setInFlight();
      void pump();
      return true;
    },
    isInFlight(uuid: string): boolean {
      return store.getState().inFlight.includes(uuid);
    },
    /**
     * The user stopped: the running job (when it is one of these) ends with what it wrote, the
     * waiting ones are dropped and reported as ended without output.
     */
    stop(uuids: readonly string[]): void {
      const wanted = new Set(uuids);
      if (current && wanted.has(current.uuid)) {
        current.stopped = true;
        deps.llm.cancelGeneration();
      }
      const texts = deps.texts();
      for (let i = waiting.length - 1; i >= 0; i -= 1) {
        const job = waiting[i]!;
        if (!wanted.has(job.uuid)) continue;
        waiting.splice(i, 1);
        fail(job.uuid, texts.noOutput);
        void deps.report(job.uuid, { response: '', error: texts.noOutput }).catch(() => undefined);
      }
      setInFlight();
    },
    /**
     * The user stopped before the job for this answer was even asked for (the service had not
     * announced it yet): it is reported as ended without output, so it does not stay open.
     */
    endUnstarted(uuid: string): void {
      if (store.getState().inFlight.includes(uuid) || !deps.isDesktop()) return;
      const { noOutput } = deps.texts();
      fail(uuid, noOutput);
      void deps.report(uuid, { response: '', error: noOutput }).catch(() => undefined);
    },
    /** Settles when no job waits or runs (tests, shutdown). */
    async idle(): Promise<void> {
      while (pumping || waiting.length > 0) await new Promise((resolve) => setTimeout(resolve, 0));
    },
  };
}

export type LocalJobs = ReturnType<typeof createLocalJobs>;

export function useLocalJobs<T>(jobs: LocalJobs, selector: (state: LocalJobsState) => T): T {
  return useStore(jobs.store as StoreApi<LocalJobsState>, selector);
}
