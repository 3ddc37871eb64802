import { createStore, type StoreApi } from 'zustand/vanilla';
import { t } from '@/lib/i18n';
import { localChatStorage, type LocalChatStorage, type LocalChatTurn } from '@/lib/local-chat-storage';
import { isCancelledLoad, type AnswerStats } from '@/host/local-llm';
import { findLocalModel, type LocalModel } from '@/host/local-model-catalog';
import { LocalLlmRuntime, type LocalLlmRuntimeState } from './local-llm-runtime';
import { LocalModelsModel, type DownloadRecord, type LocalModelsState } from './local-models';

export type LocalChatView = 'not-found' | 'not-installed' | 'unsupported' | 'chat';

/** Which of the screen's four faces to show; the order of the tests is the order of the faces. */
export function localChatView(
  model: LocalModel | undefined,
  record: DownloadRecord | undefined,
  supported: boolean,
): LocalChatView {
  if (!model) return 'not-found';
  if (record?.status !== 'installed') return 'not-installed';
  if (!supported) return 'unsupported';
  return 'chat';
}

export interface LocalChatState {
  turns: LocalChatTurn[];
  input: string;
  /** The answer as it grows; empty when none is being written. */
  streaming: string;
  error: string | null;
  /** The last answer stopped at the token limit: it can be continued. */
  cutOff: boolean;
  /** The answer being continued; `streaming` then holds only what is added to it. */
  continuingId: string | null;
  /** Whether the stored conversation has been read; nothing is written before. */
  loaded: boolean;
  /** How fast the last answer of this opening was written, and which turn it is. */
  speed: { turnId: string; stats: AnswerStats } | null;
  /** The conversation outgrew the model's context: its oldest turns were left out of a request. */
  trimmed: boolean;
}

export interface LocalChat {
  store: StoreApi<LocalChatState>;
  /** Reads the stored conversation and keeps it written back; the result undoes it. */
  open(): () => void;
  setInput(text: string): void;
  send(): Promise<void>;
  /** Lets the model write on where the last answer stopped at the token limit. */
  continueAnswer(): Promise<void>;
  /** Replaces the last answer with a new one to the same conversation. */
  regenerate(): Promise<void>;
  /** Loads the model ahead of the first message, so the answer need not wait for it. */
  preload(): Promise<void>;
  stop(): void;
  clear(): void;
}

export interface LocalChatDeps {
  storage?: LocalChatStorage;
  runtime?: StoreApi<LocalLlmRuntimeState>;
  models?: StoreApi<LocalModelsState>;
  findModel?: (id: string) => LocalModel | undefined;
  now?: () => number;
}

export function isRuntimeBusy(phase: LocalLlmRuntimeState['phase']): boolean {
  return phase === 'loading' || phase === 'generating';
}

/** One open local chat screen: its conversation, composer and answer in progress. */
export function createLocalChat(
  modelId: string,
  {
    storage = localChatStorage,
    runtime = LocalLlmRuntime,
    models = LocalModelsModel,
    findModel = findLocalModel,
    now = Date.now,
  }: LocalChatDeps = {},
): LocalChat {
  const store = createStore<LocalChatState>(() => ({
    turns: [],
    input: '',
    streaming: '',
    error: null,
    cutOff: false,
    continuingId: null,
    loaded: false,
    speed: null,
    trimmed: false,
  }));
  // Bumped on every open and close, so a read or an answer of an earlier opening changes nothing.
  let opening = 0;
  let generating = false;

  const append = (turn: LocalChatTurn) => store.setState((s) => ({ turns: [...s.turns, turn] }));
  const extend = (turn: LocalChatTurn, added: string) =>
    store.setState((s) => ({ turns: s.turns.map((t) => (t.id === turn.id ? { ...t, content: t.content + added } : t)) }));

  const canGenerate = () =>
    !generating &&
    !isRuntimeBusy(runtime.getState().phase) &&
    findModel(modelId) !== undefined &&
    models.getState().models[modelId]?.status === 'installed';

  /** Writes the answer to `turns`: a new turn, or more of `continuing`. */
  async function answer(turns: LocalChatTurn[], continuing: LocalChatTurn | null): Promise<void> {
    store.setState({ error: null, streaming: '', cutOff: false, continuingId: continuing?.id ?? null, speed: null });
    const messages = turns.map(({ role, content }) => ({ role, content }));
    const mine = opening;
    let streamed = '';
    let finish = null as string | null;
    let stats = null as AnswerStats | null;
    const keep = (text: string) => {
      const id = continuing?.id ?? `a-${now()}`;
      if (continuing) extend(continuing, text);
      else append({ id, role: 'assistant', content: text });
      if (stats && mine === opening) store.setState({ speed: { turnId: id, stats } });
    };
    generating = true;
    try {
      const result = await runtime.getState().generate(
        modelId,
        messages,
        (token) => {
          streamed += token;
          if (mine === opening) store.setState({ streaming: streamed });
        },
        {
          onFinish: (reason) => (finish = reason),
          onStats: (measured) => (stats = measured),
          // Said once: from then on the notice stands until the conversation is cleared.
          trimToContext: () => {
            if (mine === opening && !store.getState().trimmed) store.setState({ trimmed: true });
          },
        },
      );
      const content = result !== '' ? result : streamed;
      // A stop before the first token leaves nothing worth keeping as an answer.
      if (content !== '') keep(content);
      if (finish === 'length' && (content !== '' || continuing)) store.setState({ cutOff: true });
    } catch (error) {
      if (streamed.trim() !== '') {
        keep(streamed);
      } else if (!isCancelledLoad(error)) {
        const message = error instanceof Error && error.message !== '' ? error.message : t('local_chat.errors.generation_failed');
        store.setState({ error: message });
      }
    } finally {
      generating = false;
      store.setState({ streaming: '', continuingId: null });
    }
  }

  return {
    store,

    open() {
      const mine = ++opening;
      void models.getState().reloadModels();
      const unsubscribe = store.subscribe((state, previous) => {
        // The read itself is no change: what was stored stays as it is until the user changes it.
        if (state.loaded && previous.loaded && state.turns !== previous.turns) storage.write(modelId, state.turns);
      });
      void storage.read(modelId).then(
        (turns) => {
          if (mine === opening) store.setState({ turns, loaded: true });
        },
        () => {
          if (mine === opening) store.setState({ turns: [], loaded: true });
        },
      );
      return () => {
        unsubscribe();
        if (mine !== opening) return;
        opening += 1;
        // An answer still being written when the screen closes is not kept; stop it so the local
        // server is free for the next screen.
        if (generating) runtime.getState().cancel();
      };
    },

    setInput(text) {
      store.setState({ input: text });
    },

    async send() {
      const text = store.getState().input.trim();
      if (text === '' || !canGenerate()) return;
      const turns: LocalChatTurn[] = [...store.getState().turns, { id: `u-${now()}`, role: 'user', content: text }];
      store.setState({ input: '', turns });
      await answer(turns, null);
    },

    async continueAnswer() {
      const { turns, cutOff } = store.getState();
      const last = turns.at(-1);
      if (!cutOff || last?.role !== 'assistant' || !canGenerate()) return;
      // The server takes a conversation ending with the assistant as the start of the answer to write on.
      await answer(turns, last);
    },

    async regenerate() {
      const { turns } = store.getState();
      if (turns.at(-1)?.role !== 'assistant' || !canGenerate()) return;
      const earlier = turns.slice(0, -1);
      store.setState({ turns: earlier });
      await answer(earlier, null);
    },

    async preload() {
      if (!canGenerate()) return;
      const mine = opening;
      try {
        await runtime.getState().loadModel(modelId);
      } catch (error) {
        if (mine !== opening || isCancelledLoad(error)) return;
        store.setState({ error: error instanceof Error && error.message !== '' ? error.message : t('local_chat.errors.load_failed') });
      }
    },

    stop() {
      runtime.getState().cancel();
    },

    clear() {
      storage.remove(modelId);
      store.setState({ turns: [], streaming: '', cutOff: false, speed: null, trimmed: false });
    },
  };
}
