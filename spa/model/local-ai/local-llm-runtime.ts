import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { t } from '@/lib/i18n';
import {
  isCancelledLoad,
  localLlm,
  type GenerateOptions,
  type LocalChatMessage,
  type LocalLlm,
  type TokenCallback,
} from '@/host/local-llm';

export type LocalLlmPhase = 'idle' | 'loading' | 'generating';

/**
 * What a screen shows of the local model. `phase` is the local chat's own (its load, its answer);
 * the loaded and loading model, the context and `answering` are the page's, whoever loaded the
 * model: the local chat, a local assistant answering in a service chat, or an earlier page.
 */
export interface LocalLlmRuntimeState {
  phase: LocalLlmPhase;
  loadedModelId: string | null;
  loadingModelId: string | null;
  /** The context, in tokens, that the loaded model runs with. */
  contextSize: number | null;
  /** How many answers are being written now, in any chat. */
  answering: number;
  /** Physical memory the loaded model's server holds, as the host last said; null when unknown. */
  memoryBytes: number | null;
  lastError: string | null;
  supported: boolean;
  loadModel(modelId: string): Promise<void>;
  /** Starts the loaded model again when it is this one and idle, so that it runs with the context chosen now. */
  applyContextChoice(modelId: string): Promise<void>;
  /** Shows a model that the host still runs for an earlier page as loaded. */
  recover(): Promise<void>;
  /** Stops a load under way; nothing stays running. */
  cancelLoading(): Promise<void>;
  generate(modelId: string, messages: LocalChatMessage[], onToken?: TokenCallback, options?: GenerateOptions): Promise<string>;
  cancel(): void;
  unload(modelId: string): Promise<void>;
  /** Asks the host how much memory the loaded model holds now. */
  refreshMemory(): Promise<void>;
}

function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

export function createLocalLlmRuntime(llm: LocalLlm = localLlm): StoreApi<LocalLlmRuntimeState> {
  const store = createStore<LocalLlmRuntimeState>((set, get) => ({
    phase: 'idle',
    loadedModelId: null,
    loadingModelId: null,
    contextSize: null,
    answering: 0,
    memoryBytes: null,
    lastError: null,
    supported: llm.isLocalLlmSupported(),

    async loadModel(modelId) {
      const { loadedModelId, phase } = get();
      if (modelId === loadedModelId && phase !== 'loading') return;
      await load(modelId);
    },

    async applyContextChoice(modelId) {
      const { loadedModelId, loadingModelId, answering, phase } = get();
      if (loadedModelId !== modelId || loadingModelId !== null || answering > 0 || phase !== 'idle') return;
      // A failed start shows as the model no longer loaded; there is no screen to tell more.
      await load(modelId).catch(() => undefined);
    },

    recover: () => llm.recoverRunning(),

    async cancelLoading() {
      if (get().phase === 'loading' || get().loadingModelId !== null) await llm.cancelLoading();
    },

    async generate(modelId, messages, onToken, options) {
      if (get().phase === 'generating') throw new Error(t('local_chat.errors.busy'));
      if (modelId !== get().loadedModelId) await get().loadModel(modelId);
      set({ phase: 'generating', lastError: null });
      try {
        const answer = await llm.generate(modelId, messages, onToken, options);
        set({ phase: 'idle' });
        return answer;
      } catch (error) {
        set({ phase: 'idle', lastError: messageOr(error, t('local_chat.errors.generation_failed')) });
        throw error;
      } finally {
        void get().refreshMemory();
      }
    },

    cancel() {
      if (get().phase === 'generating') llm.cancelGeneration();
    },

    async unload(modelId) {
      await llm.unload(modelId);
      if (get().loadedModelId === modelId) set({ loadedModelId: null, contextSize: null, memoryBytes: null });
    },

    async refreshMemory() {
      const asked = get().loadedModelId;
      if (asked === null) return;
      const status = await llm.serverStatus();
      // The answer counts only for the model it was asked about, and only if that one still runs.
      if (get().loadedModelId !== asked) return;
      set({ memoryBytes: status?.modelId === asked ? status.memoryBytes : null });
    },
  }));
  const { getState: get, setState: set } = store;

  async function load(modelId: string): Promise<void> {
    set({ phase: 'loading', loadingModelId: modelId, lastError: null });
    try {
      await llm.ensureLoaded(modelId);
      set({ loadedModelId: modelId, loadingModelId: null, phase: 'idle', contextSize: llm.getContextSize(), memoryBytes: null });
      void get().refreshMemory();
    } catch (error) {
      // A start replaces the server that ran before, loaded or not.
      const gone = { loadedModelId: llm.getLoadedModelId(), contextSize: llm.getContextSize() };
      if (isCancelledLoad(error)) set({ ...gone, loadingModelId: null, phase: 'idle', memoryBytes: null });
      else set({ ...gone, loadingModelId: null, phase: 'idle', lastError: messageOr(error, t('local_chat.errors.load_failed')) });
      throw error;
    }
  }

  // Loads and answers of every caller show here, not only the chat's own.
  llm.watch((view) =>
    set((s) => ({
      loadedModelId: view.loadedModelId,
      loadingModelId: view.loadingModelId,
      contextSize: view.contextSize,
      answering: view.answering,
      memoryBytes: view.loadedModelId === s.loadedModelId ? s.memoryBytes : null,
    })),
  );
  return store;
}

export const LocalLlmRuntime = createLocalLlmRuntime();

export function useLocalLlmRuntime<T>(selector: (state: LocalLlmRuntimeState) => T): T {
  return useStore(LocalLlmRuntime, selector);
}
