// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, flush, installHost, uninstallHost } from '../../test/fake-host';
import { renderScreen } from '../../test/render';

afterEach(() => {
  uninstallHost();
  vi.resetModules();
});

/** The screen in a host with 15 GiB of memory and Qwen 2.5 7B on disk (and whatever `onDisk` adds). */
async function renderInHost(onDisk = new Set(['qwen2.5-7b-instruct-q4_k_m.gguf'])) {
  const host = fakeHost({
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
    // The context the server is started with, not the model's larger maximum.
    expect(sheet.textContent).toContain('4,096 tokens');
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
});
