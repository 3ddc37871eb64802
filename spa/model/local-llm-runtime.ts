import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { t } from '../lib/i18n';
import { localLlm, type GenerateOptions, type LocalChatMessage, type LocalLlm, type TokenCallback } from '../lib/local-llm';

export type LocalLlmPhase = 'idle' | 'loading' | 'generating';

/** What a screen shows of the local model: loading, generating, or neither. */
export interface LocalLlmRuntimeState {
  phase: LocalLlmPhase;
  loadedModelId: string | null;
  loadingModelId: string | null;
  lastError: string | null;
  supported: boolean;
  loadModel(modelId: string): Promise<void>;
  generate(modelId: string, messages: LocalChatMessage[], onToken?: TokenCallback, options?: GenerateOptions): Promise<string>;
  cancel(): void;
  unload(modelId: string): Promise<void>;
}

function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

export function createLocalLlmRuntime(llm: LocalLlm = localLlm): StoreApi<LocalLlmRuntimeState> {
  return createStore<LocalLlmRuntimeState>((set, get) => ({
    phase: 'idle',
    loadedModelId: null,
    loadingModelId: null,
    lastError: null,
    supported: llm.isLocalLlmSupported(),

    async loadModel(modelId) {
      const { loadedModelId, phase } = get();
      if (modelId === loadedModelId && phase !== 'loading') return;
      set({ phase: 'loading', loadingModelId: modelId, lastError: null });
      try {
        await llm.ensureLoaded(modelId);
        set({ loadedModelId: modelId, loadingModelId: null, phase: 'idle' });
      } catch (error) {
        set({ loadingModelId: null, phase: 'idle', lastError: messageOr(error, t('local_chat.errors.load_failed')) });
        throw error;
      }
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
      }
    },

    cancel() {
      if (get().phase === 'generating') llm.cancelGeneration();
    },

    async unload(modelId) {
      await llm.unload(modelId);
      if (get().loadedModelId === modelId) set({ loadedModelId: null });
    },
  }));
}

export const LocalLlmRuntime = createLocalLlmRuntime();

export function useLocalLlmRuntime<T>(selector: (state: LocalLlmRuntimeState) => T): T {
  return useStore(LocalLlmRuntime, selector);
}
