import { vi } from 'vitest';
import type { LocalLlm } from '@/host/local-llm';

/** A local model facade that loads at once and answers "answer"; tests override what they look at. */
export function fakeLocalLlm(overrides: Partial<LocalLlm> = {}): LocalLlm {
  return {
    ensureLoaded: vi.fn(async () => undefined),
    cancelLoading: vi.fn(async () => undefined),
    generate: vi.fn(async () => 'answer'),
    cancelGeneration: vi.fn(),
    unload: vi.fn(async () => undefined),
    unloadAll: vi.fn(async () => undefined),
    getLoadedModelId: () => null,
    getContextSize: () => null,
    serverStatus: vi.fn(async () => null),
    recoverRunning: vi.fn(async () => undefined),
    watch: () => () => undefined,
    isLocalLlmSupported: () => true,
    ...overrides,
  };
}
