import { createStore, type StoreApi } from 'zustand/vanilla';
import { t } from '../lib/i18n';
import { localChatStorage, type LocalChatStorage, type LocalChatTurn } from '../lib/local-chat-storage';
import { findLocalModel, type LocalModel } from '../lib/local-models';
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
  /** Whether the stored conversation has been read; nothing is written before. */
  loaded: boolean;
}

export interface LocalChat {
  store: StoreApi<LocalChatState>;
  /** Reads the stored conversation and keeps it written back; the result undoes it. */
  open(): () => void;
  setInput(text: string): void;
  send(): Promise<void>;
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
  const store = createStore<LocalChatState>(() => ({ turns: [], input: '', streaming: '', error: null, loaded: false }));
  // Bumped on every open and close, so a read or an answer of an earlier opening changes nothing.
  let opening = 0;
  let generating = false;

  const append = (turn: LocalChatTurn) => store.setState((s) => ({ turns: [...s.turns, turn] }));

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
      const model = findModel(modelId);
      if (text === '' || generating || isRuntimeBusy(runtime.getState().phase)) return;
      if (!model || models.getState().models[modelId]?.status !== 'installed') return;

      const turns: LocalChatTurn[] = [...store.getState().turns, { id: `u-${now()}`, role: 'user', content: text }];
      store.setState({ input: '', error: null, turns, streaming: '' });
      const messages = turns.map(({ role, content }) => ({ role, content }));
      const mine = opening;
      let streamed = '';
      generating = true;
      try {
        const answer = await runtime.getState().generate(modelId, messages, (token) => {
          streamed += token;
          if (mine === opening) store.setState({ streaming: streamed });
        });
        const content = answer !== '' ? answer : streamed;
        // A stop before the first token leaves nothing worth keeping as an answer.
        if (content !== '') append({ id: `a-${now()}`, role: 'assistant', content });
      } catch (error) {
        if (streamed.trim() !== '') {
          append({ id: `a-${now()}`, role: 'assistant', content: streamed });
        } else {
          const message = error instanceof Error && error.message !== '' ? error.message : t('local_chat.errors.generation_failed');
          store.setState({ error: message });
        }
      } finally {
        generating = false;
        store.setState({ streaming: '' });
      }
    },

    stop() {
      runtime.getState().cancel();
    },

    clear() {
      storage.remove(modelId);
      store.setState({ turns: [], streaming: '' });
    },
  };
}
