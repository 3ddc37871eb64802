import { describe, expect, it, vi } from 'vitest';
import { LocalLlmCancelledError, type LocalServerView } from '@/host/local-llm';
import { deferred } from '@/test/fake-host';
import { fakeLocalLlm as fakeLlm } from '@/test/fake-local-llm';
import { createLocalLlmRuntime } from './local-llm-runtime';

describe('LocalLlmRuntime', () => {
  it('loads before generating and moves loading → generating → idle', async () => {
    const load = deferred<void>();
    const answer = deferred<string>();
    const llm = fakeLlm({ ensureLoaded: vi.fn(() => load.promise), generate: vi.fn(() => answer.promise) });
    const runtime = createLocalLlmRuntime(llm);
    const running = runtime.getState().generate('m', [{ role: 'user', content: 'hi' }]);
    expect(runtime.getState()).toMatchObject({ phase: 'loading', loadingModelId: 'm' });
    load.resolve();
    await vi.waitFor(() => expect(runtime.getState().phase).toBe('generating'));
    expect(runtime.getState()).toMatchObject({ loadedModelId: 'm', loadingModelId: null });

    await expect(runtime.getState().generate('m', [])).rejects.toThrow('Another generation is already running.');
    runtime.getState().cancel();
    expect(llm.cancelGeneration).toHaveBeenCalledTimes(1);

    answer.resolve('done');
    await expect(running).resolves.toBe('done');
    expect(runtime.getState().phase).toBe('idle');
    // A loaded model is not loaded again; cancel outside a generation does nothing.
    await runtime.getState().generate('m', []);
    runtime.getState().cancel();
    expect(llm.ensureLoaded).toHaveBeenCalledTimes(1);
    expect(llm.cancelGeneration).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an error object', new Error('Local model server is not running.'), 'Local model server is not running.'],
    ['a host string', 'failed to spawn llama-server: x', 'Failed to load model'],
  ])('a failed load with %s sets lastError and passes the failure on', async (_label, failure, text) => {
    const runtime = createLocalLlmRuntime(fakeLlm({ ensureLoaded: vi.fn(async () => Promise.reject(failure)) }));
    await expect(runtime.getState().loadModel('m')).rejects.toBe(failure);
    expect(runtime.getState()).toMatchObject({ phase: 'idle', loadingModelId: null, loadedModelId: null, lastError: text });
  });

  it('a failed generation returns to idle with the message, or "Generation failed"', async () => {
    const runtime = createLocalLlmRuntime(fakeLlm({ generate: vi.fn(async () => Promise.reject({ odd: true })) }));
    await expect(runtime.getState().generate('m', [])).rejects.toEqual({ odd: true });
    expect(runtime.getState()).toMatchObject({ phase: 'idle', lastError: 'Generation failed' });
  });

  it('a cancelled load returns to idle without an error; cancel asks the facade only while loading', async () => {
    const load = deferred<void>();
    const llm = fakeLlm({ ensureLoaded: vi.fn(() => load.promise) });
    const runtime = createLocalLlmRuntime(llm);
    await runtime.getState().cancelLoading();
    expect(llm.cancelLoading).not.toHaveBeenCalled();
    const loading = runtime.getState().loadModel('m').catch((e: unknown) => e);
    await runtime.getState().cancelLoading();
    expect(llm.cancelLoading).toHaveBeenCalledTimes(1);
    load.reject(new LocalLlmCancelledError());
    expect(await loading).toBeInstanceOf(LocalLlmCancelledError);
    expect(runtime.getState()).toMatchObject({ phase: 'idle', loadingModelId: null, loadedModelId: null, lastError: null });
  });

  it('after a load: the context the facade reports, and the memory the host reports for that model only', async () => {
    let running: string | null = 'm';
    const runtime = createLocalLlmRuntime(
      fakeLlm({ getContextSize: () => 4096, serverStatus: vi.fn(async () => ({ modelId: running, memoryBytes: 5_000_000 })) }),
    );
    await runtime.getState().loadModel('m');
    await vi.waitFor(() => expect(runtime.getState().memoryBytes).toBe(5_000_000));
    expect(runtime.getState().contextSize).toBe(4096);
    running = 'another';
    await runtime.getState().refreshMemory();
    expect(runtime.getState().memoryBytes).toBeNull();
    await runtime.getState().unload('m');
    expect(runtime.getState()).toMatchObject({ loadedModelId: null, contextSize: null, memoryBytes: null });
  });

  it('unload clears the loaded model only when it was that one', async () => {
    const runtime = createLocalLlmRuntime(fakeLlm());
    await runtime.getState().loadModel('m');
    await runtime.getState().unload('other');
    expect(runtime.getState().loadedModelId).toBe('m');
    await runtime.getState().unload('m');
    expect(runtime.getState().loadedModelId).toBeNull();
  });

  it('shows what another caller loads and answers (a local assistant in a service chat), without taking the chat’s phase', async () => {
    let tell: (view: LocalServerView) => void = () => undefined;
    const runtime = createLocalLlmRuntime(
      fakeLlm({
        watch: (listener) => {
          tell = listener;
          return () => undefined;
        },
      }),
    );
    tell({ loadingModelId: 'm', loadedModelId: null, contextSize: null, answering: 0 });
    expect(runtime.getState()).toMatchObject({ phase: 'idle', loadingModelId: 'm', loadedModelId: null });
    tell({ loadingModelId: null, loadedModelId: 'm', contextSize: 8192, answering: 1 });
    expect(runtime.getState()).toMatchObject({ phase: 'idle', loadingModelId: null, loadedModelId: 'm', contextSize: 8192, answering: 1 });
  });

  it('starts the loaded model again for a new context only when it is that model and nothing runs', async () => {
    const llm = fakeLlm();
    const runtime = createLocalLlmRuntime(llm);
    await runtime.getState().applyContextChoice('m');
    expect(llm.ensureLoaded).not.toHaveBeenCalled();
    await runtime.getState().loadModel('m');
    await runtime.getState().applyContextChoice('other');
    await runtime.getState().applyContextChoice('m');
    expect(vi.mocked(llm.ensureLoaded).mock.calls).toEqual([['m'], ['m']]);
  });
});
