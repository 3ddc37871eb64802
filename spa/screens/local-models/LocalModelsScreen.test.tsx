// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, flush, installHost, uninstallHost } from '@/test/fake-host';
import { renderScreen } from '@/test/render';

afterEach(() => {
  uninstallHost();
  vi.unstubAllGlobals();
  vi.resetModules();
  localStorage.clear();
});

/** The screen in a host with 15 GiB of memory and Qwen 2.5 7B on disk (and whatever `onDisk` adds). */
async function renderInHost(onDisk = new Set(['qwen2.5-7b-instruct-q4_k_m.gguf'])) {
  let running: { port: number; model_id: string; ctx: number } | null = null;
  const host = fakeHost({
    llm_start: (args) => {
      running = { port: 4321, model_id: args.modelId, ctx: args.ctx ?? 4096 };
      return { port: 4321, pid: 1, model_id: args.modelId };
    },
    llm_status: () => (running ? { running: true, ...running } : { running: false, port: null, model_id: null }),
    llm_stop: () => {
      running = null;
      return null;
    },
    system_total_ram: () => 15 * 1024 ** 3,
    download_status: (args) =>
      onDisk.has(args.fileName)
        ? { status: 'installed', bytes_written: 4683074240, total_bytes: 4683074240 }
        : { status: 'idle', bytes_written: 0, total_bytes: args.totalBytes },
    download_free_disk: () => 50_000_000_000,
    download_installed_bytes: () => 4683074240,
    download_remove: () => null,
  });
  installHost(host.bridge);
  // The server reports the context it was started with.
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string) =>
      url.endsWith('/props') ? Response.json({ default_generation_settings: { n_ctx: running?.ctx } }) : new Response('ok'),
    ),
  );
  // The store takes the catalog of the platform found when it is created, so it loads after the host.
  const { LocalModelsScreen } = await import('./LocalModelsScreen');
  const view = await renderScreen(<LocalModelsScreen />);
  await view.settle(20);
  return { host, q: view.q, view, LocalModelsScreen };
}

describe('LocalModelsScreen', () => {
  it('sorts models into installed and downloadable, marks what does not fit, and shows the disk', async () => {
    const { q } = await renderInHost();
    expect(q('[data-testid="local-models-installed"] [data-testid="local-model-card-qwen2.5-7b"]')).not.toBeNull();
    expect(q('[data-testid="local-models-available"]')?.querySelectorAll('article')).toHaveLength(4);

    const phi = q('[data-testid="local-model-card-phi-4"]')!;
    expect(phi.querySelector('[data-testid="local-model-chip-needs"]')?.textContent).toBe('Needs 16 GB');
    expect(phi.querySelector<HTMLButtonElement>('[data-testid="local-model-action-phi-4"]')?.disabled).toBe(true);
    expect(phi.querySelector('.lm-card__main')?.getAttribute('aria-label')).toBe('Phi-4 14B — Not downloaded');

    expect(q('[data-testid="local-model-chat-qwen2.5-7b"]')?.getAttribute('href')).toBe('/local-chat/qwen2.5-7b');
    expect(q('[data-testid="local-model-chat-phi-4"]')).toBeNull();

    expect(q('[data-testid="local-models-storage-used"]')?.textContent).toBe('4.4 GB');
    expect(q('[data-testid="local-models-free-disk"]')?.textContent).toBe('47 GB');
  });

  it('deletes an installed model only after the confirmation', async () => {
    const { host, q } = await renderInHost();
    const action = q('[data-testid="local-model-action-qwen2.5-7b"]')!;
    expect(action.getAttribute('aria-label')).toBe('Delete');
    await act(async () => action.click());
    expect(q('[data-testid="local-model-delete"]')?.textContent).toContain(
      'Free up storage by removing Qwen 2.5 7B from your device. You can download it again at any time.',
    );
    expect(host.callsOf('download_remove')).toEqual([]);

    await act(async () => q('[data-testid="local-model-delete-confirm"]')!.click());
    await act(() => flush(20));
    expect(host.callsOf('download_remove')).toEqual([{ fileName: 'qwen2.5-7b-instruct-q4_k_m.gguf' }]);
    expect(q('[data-testid="local-models-installed"]')).toBeNull();
  });

  it('opens the detail sheet with the facts and the memory note; Escape closes it', async () => {
    const { q } = await renderInHost();
    await act(async () => q('[data-testid="local-model-card-phi-4"] .lm-card__main')!.click());
    const sheet = q('[data-testid="local-model-detail"]')!;
    expect(sheet.textContent).toContain('by Microsoft · MIT License');
    expect(sheet.textContent).toContain('Up to 16,384 tokens');
    // What it starts with: the default, among the sizes that 15 GiB holds.
    const context = q<HTMLSelectElement>('[data-testid="local-model-context"]')!;
    expect(context.value).toBe('4096');
    expect([...context.options].map((o) => o.value)).toEqual(['2048', '4096', '8192']);
    expect(context.options[1]!.textContent).toMatch(/^4,096 tokens · about 9\.\d GB$/);
    expect(sheet.textContent).toContain('Larger sizes need more memory than this device has.');
    expect(q('[data-testid="local-model-detail-needs-ram"]')?.textContent).toBe('Needs 16 GB RAM — this device has 15 GB.');
    expect((q('[data-testid="local-model-detail-action"]') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(q('[data-testid="local-model-detail"]')).toBeNull();
  });

  it('finds a model file put in place by hand when the screen opens again', async () => {
    const onDisk = new Set(['qwen2.5-7b-instruct-q4_k_m.gguf']);
    const { view, LocalModelsScreen } = await renderInHost(onDisk);
    expect(view.q('[data-testid="local-models-installed"] [data-testid="local-model-card-phi-4"]')).toBeNull();
    view.unmount();

    onDisk.add('phi-4-q4_k_m.gguf');
    const again = await renderScreen(<LocalModelsScreen />);
    await again.settle(20);
    expect(again.q('[data-testid="local-models-installed"] [data-testid="local-model-card-phi-4"]')).not.toBeNull();
  });

  it('keeps the chosen context for the model and starts the loaded model again with it', async () => {
    const { host, q } = await renderInHost();
    const { LocalLlmRuntime } = await import('@/model/local-ai/local-llm-runtime');
    await act(() => LocalLlmRuntime.getState().loadModel('qwen2.5-7b'));
    await act(async () => q('[data-testid="local-model-card-qwen2.5-7b"] .lm-card__main')!.click());
    const context = q<HTMLSelectElement>('[data-testid="local-model-context"]')!;
    expect([...context.options].map((o) => o.value)).toEqual(['2048', '4096', '8192', '16384', '32768']);
    expect(q('[data-testid="local-model-context-loaded"]')?.textContent).toBe('Loaded now with 4,096 tokens.');

    await act(async () => {
      context.value = '16384';
      context.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await act(() => flush(20));
    expect(host.callsOf('llm_start').map((call) => call.ctx)).toEqual([4096, 16384]);
    expect(q('[data-testid="local-model-context-loaded"]')?.textContent).toBe('Loaded now with 16,384 tokens.');
    expect(localStorage.getItem('@quorble:local-context:qwen2.5-7b')).toBe('16384');
  });
});
