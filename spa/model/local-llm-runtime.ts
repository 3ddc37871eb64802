import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { t } from '../lib/i18n';
import {
  isCancelledLoad,
  localLlm,
  type GenerateOptions,
  type LocalChatMessage,
  type LocalLlm,
  type TokenCallback,
} from '../lib/local-llm';

export type LocalLlmPhase = 'idle' | 'loading' | 'generating';

/** What a screen shows of the local model: loading, generating, or neither. */
export interface LocalLlmRuntimeState {
  phase: LocalLlmPhase;
  loadedModelId: string | null;
  loadingModelId: string | null;
  /** The context, in tokens, that the loaded model runs with. */
  contextSize: number | null;
  /** Physical memory the loaded model's server holds, as the host last said; null when unknown. */
  memoryBytes: number | null;
  lastError: string | null;
  supported: boolean;
  loadModel(modelId: string): Promise<void>;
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
  return createStore<LocalLlmRuntimeState>((set, get) => ({
    phase: 'idle',
    loadedModelId: null,
    loadingModelId: null,
    contextSize: null,
    memoryBytes: null,
    lastError: null,
    supported: llm.isLocalLlmSupported(),

    async loadModel(modelId) {
      const { loadedModelId, phase } = get();
      if (modelId === loadedModelId && phase !== 'loading') return;
      set({ phase: 'loading', loadingModelId: modelId, lastError: null });
      try {
        await llm.ensureLoaded(modelId);
        set({ loadedModelId: modelId, loadingModelId: null, phase: 'idle', contextSize: llm.getContextSize(), memoryBytes: null });
        void get().refreshMemory();
      } catch (error) {
        // A start replaces the server that ran before, loaded or not.
        const gone = { loadedModelId: llm.getLoadedModelId(), contextSize: llm.getContextSize() };
        if (isCancelledLoad(error)) set({ ...gone, loadingModelId: null, phase: 'idle', memoryBytes: null });
        else set({ loadingModelId: null, phase: 'idle', lastError: messageOr(error, t('local_chat.errors.load_failed')) });
        throw error;
      }
    },

    async cancelLoading() {
      if (get().phase === 'loading') await llm.cancelLoading();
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
}

export const LocalLlmRuntime = createLocalLlmRuntime();

export function useLocalLlmRuntime<T>(selector: (state: LocalLlmRuntimeState) => T): T {
  return useStore(LocalLlmRuntime, selector);
}
