// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeHost, installHost, uninstallHost } from '@/test/fake-host';
import { renderScreen } from '@/test/render';

afterEach(() => {
  uninstallHost();
  vi.unstubAllGlobals();
  vi.resetModules();
});

const GIB = 1024 ** 3;

/** The group in a host where Qwen 2.5 7B and Mistral are on disk; /health answers when `ready` resolves. */
async function renderGroup() {
  const onDisk = new Set(['qwen2.5-7b-instruct-q4_k_m.gguf', 'mistral-7b-instruct-v0.3-q4_k_m.gguf']);
  let running = false;
  const host = fakeHost({
    download_status: (args) =>
      onDisk.has(args.fileName)
        ? { status: 'installed', bytes_written: 1, total_bytes: 1 }
        : { status: 'idle', bytes_written: 0, total_bytes: args.totalBytes },
    download_free_disk: () => 0,
    download_installed_bytes: () => 0,
    system_total_ram: () => 16 * GIB,
    llm_start: (args) => {
      running = true;
      return { port: 4321, pid: 1, model_id: args.modelId };
    },
    llm_status: () =>
      running
        ? { running: true, port: 4321, model_id: 'qwen2.5-7b', ctx: 4096, memory_bytes: 5 * GIB }
        : { running: false, port: null, model_id: null },
    llm_stop: () => {
      running = false;
      return null;
    },
  });
  installHost(host.bridge);
  const ready = deferred<Response>();
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init?: RequestInit) => {
      if (!url.endsWith('/health')) return new Response('', { status: 404 });
      // Like a real fetch: an abort ends a request that has not been answered.
      return new Promise<Response>((resolve, reject) => {
        init?.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        void ready.promise.then(resolve);
      });
    }),
  );
  const { LocalModelsGroup } = await import('./LocalModelsGroup');
  const { LocalModelStatus } = await import('./loaded-model');
  const { LocalLlmRuntime } = await import('@/model/local-ai/local-llm-runtime');
  const view = await renderScreen([
    {
      path: '/',
      element: (
        <>
          <LocalModelsGroup />
          <LocalModelStatus />
        </>
      ),
    },
    { path: '/local-chat/:modelId', element: <p data-testid="opened-chat">chat</p> },
  ]);
  await view.settle(20);
  return { host, view, ready, runtime: LocalLlmRuntime };
}

describe('LocalModelsGroup', () => {
  it('lists the installed models; a click opens the model’s local chat', async () => {
    const { view } = await renderGroup();
    const rows = view.qa('[data-testid^="local-models-group-"]');
    expect(rows.map((row) => row.dataset.testid)).toEqual(['local-models-group-qwen2.5-7b', 'local-models-group-mistral-7b-v0.3']);
    expect(view.q('[data-testid="local-model-status"]')).toBeNull();
    await view.click(view.byRole('link', /Mistral 7B Instruct v0\.3/));
    expect(view.location()).toBe('/local-chat/mistral-7b-v0.3');
  });

  it('the model in memory: loading with Cancel, which stops the start; loaded with its memory and Eject', async () => {
    const { view, host, ready, runtime } = await renderGroup();
    let loading: Promise<unknown> = Promise.resolve();
    await act(async () => {
      loading = runtime.getState().loadModel('qwen2.5-7b').catch((e: unknown) => e);
    });
    await view.settle(20);
    const row = view.byTestId('local-models-group-qwen2.5-7b');
    expect(row.textContent).toContain('Loading model…');
    expect(view.byTestId('local-model-status').dataset.state).toBe('loading');
    await view.click(row.querySelector('[data-testid="loaded-model-cancel"]')!);
    expect(host.callsOf('llm_stop')).toHaveLength(1);
    expect(await loading).toMatchObject({ name: 'LocalLlmCancelledError' });
    await view.settle(20);
    expect(view.q('[data-testid="local-model-status"]')).toBeNull();

    ready.resolve(new Response('ok'));
    await act(() => runtime.getState().loadModel('qwen2.5-7b'));
    await view.settle(20);
    const facts = view.byTestId('local-models-group-qwen2.5-7b').querySelector<HTMLElement>('[data-testid="loaded-model-facts"]')!;
    expect(facts.textContent).toBe('Loaded · 5.0 GB');
    expect(facts.title).toBe('Loaded · 5.0 GB in memory · 4,096-token context');
    expect(view.byTestId('local-model-status').textContent).toContain('Qwen 2.5 7B');
    await view.click(view.byTestId('local-models-group-qwen2.5-7b').querySelector('[data-testid="loaded-model-eject"]')!);
    await view.settle(20);
    expect(host.callsOf('llm_stop')).toHaveLength(2);
    expect(view.q('[data-testid="local-model-status"]')).toBeNull();
  });
});
