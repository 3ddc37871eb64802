// @vitest-environment happy-dom
import { act, type ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { StoreApi } from 'zustand/vanilla';
import { createDesktopUpdateFlow } from '@/model/desktop-update/flow';
import { createDesktopUpdateStore, type DesktopUpdateState } from '@/model/desktop-update/store';
import { fakeUpdateHost, installHost, uninstallHost } from '@/test/fake-host';
import { renderScreen, type RenderedScreen } from '@/test/render';
import { CheckForUpdatesRow } from './CheckForUpdatesRow';
import { DesktopUpdateBanner } from './DesktopUpdateBanner';
import { DesktopUpdateDialog } from './DesktopUpdateDialog';

let view: RenderedScreen;

afterEach(() => {
  uninstallHost();
});

async function render(node: ReactElement) {
  view = await renderScreen(node);
}

// The dialog renders into the page's body, not into the screen's container.
const $ = (testId: string) => view.q(`[data-testid="${testId}"]`);

async function renderDialog() {
  const model = createDesktopUpdateStore();
  await render(<DesktopUpdateDialog model={model} />);
  const apply = (change: (s: DesktopUpdateState) => unknown) => act(() => void change(model.getState()));
  return { model, apply };
}

function dialogText() {
  const dialog = $('update-dialog');
  return {
    title: dialog?.querySelector('h2')?.textContent,
    text: [...(dialog?.querySelectorAll('p') ?? [])].map((p) => p.textContent),
    buttons: [...(dialog?.querySelectorAll('button') ?? [])].map((b) => b.textContent),
  };
}

describe('DesktopUpdateDialog', () => {
  it('draws nothing while hidden', async () => {
    await renderDialog();
    expect(view.container.innerHTML).toBe('');
    expect($('update-dialog')).toBeNull();
  });

  it.each<[string, (s: DesktopUpdateState) => unknown, ReturnType<typeof dialogText>]>([
    [
      'available, with notes',
      (s) => s.askInstall('2.0.0', 'Faster start-up.\nFewer crashes.'),
      {
        title: 'Update available',
        text: ['Version 2.0.0 is available. Download and restart now?', 'Faster start-up.\nFewer crashes.'],
        buttons: ['Later', 'Update now'],
      },
    ],
    [
      'available, without notes',
      (s) => s.askInstall('2.0.0', ''),
      { title: 'Update available', text: ['Version 2.0.0 is available. Download and restart now?'], buttons: ['Later', 'Update now'] },
    ],
    [
      'downloading',
      (s) => s.showDownloading('2.0.0'),
      {
        title: 'Updating Quorble',
        text: ["Downloading the new version. The app will restart automatically when it's ready."],
        buttons: [],
      },
    ],
    ['up to date', (s) => s.showUpToDate('1.3.3'), { title: "You're up to date", text: ['Quorble 1.3.3 is the latest version.'], buttons: ['OK'] }],
    ['up to date, version unknown', (s) => s.showUpToDate(''), { title: "You're up to date", text: ['Quorble is the latest version.'], buttons: ['OK'] }],
    ['error', (s) => s.showError('offline'), { title: 'Update failed', text: ['offline'], buttons: ['OK'] }],
    [
      'error, the update server not reached',
      (s) => s.showError('Could not resolve host: updates.quorble.invalid'),
      {
        title: 'Update failed',
        text: [
          'The update server could not be reached. Check your internet connection and try again.',
          'Could not resolve host: updates.quorble.invalid',
        ],
        buttons: ['OK'],
      },
    ],
  ])('%s', async (_, change, expected) => {
    const { apply } = await renderDialog();
    apply(change);
    expect(dialogText()).toEqual(expected);
  });

  it("keeps the host's words for an unreached server folded away under Details", async () => {
    const { apply } = await renderDialog();
    apply((s) => s.showError('request failed: Failed to connect to 127.0.0.1 port 9: Connection refused'));
    const details = $('update-error-detail')!.closest('details')!;
    expect(details.open).toBe(false);
    expect(details.querySelector('summary')?.textContent).toBe('Details');
  });

  it.each([
    [0, '0%', '4%'],
    [0.02, '2%', '4%'],
    [0.456, '46%', '46%'],
    [1, '100%', '100%'],
  ])('progress %s reads %s, bar %s wide', async (progress, label, width) => {
    const { apply } = await renderDialog();
    apply((s) => {
      s.showDownloading('2.0.0');
      s.setProgress(progress);
    });
    expect($('update-progress-percent')?.textContent).toBe(label);
    expect($('update-progress-fill')?.style.width).toBe(width);
  });

  it.each([
    ['Update now', 'update-now', true],
    ['Later', 'update-later', false],
  ])('"%s" answers %s', async (_, testId, answer) => {
    const { model } = await renderDialog();
    let asked!: Promise<boolean>;
    act(() => void (asked = model.getState().askInstall('2.0.0', '')));
    act(() => $(testId)!.click());
    await expect(asked).resolves.toBe(answer);
  });

  function pressOutside() {
    act(() => $('update-dialog-backdrop')!.click());
  }
  function pressEscape() {
    act(() => void document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
  }

  it.each([
    ['a press outside', pressOutside],
    ['Escape', pressEscape],
  ])('%s dismisses the question, and is ignored while downloading', async (_, press) => {
    const { model, apply } = await renderDialog();
    let asked!: Promise<boolean>;
    act(() => void (asked = model.getState().askInstall('2.0.0', '')));
    press();
    await expect(asked).resolves.toBe(false);
    expect(model.getState().mode).toBe('hidden');

    apply((s) => s.showDownloading('2.0.0'));
    press();
    expect(model.getState().mode).toBe('downloading');
  });

  it('a press inside the dialog does not dismiss it', async () => {
    const { model, apply } = await renderDialog();
    apply((s) => s.showUpToDate('1.3.3'));
    act(() => $('update-dialog')!.click());
    expect(model.getState().mode).toBe('uptodate');
  });
});

describe('DesktopUpdateBanner', () => {
  async function renderBanner(model: StoreApi<DesktopUpdateState>, onUpdate = vi.fn(async () => undefined)) {
    await render(<DesktopUpdateBanner model={model} onUpdate={onUpdate} />);
    return onUpdate;
  }

  it.each([
    ['2.0.0', 'A new version (2.0.0) is available.'],
    ['', 'A new version is available.'],
  ])('version "%s": %s, and "Update" installs', async (version, text) => {
    const model = createDesktopUpdateStore();
    const onUpdate = await renderBanner(model);
    expect($('update-banner')).toBeNull();
    act(() => model.getState().showBanner(version));
    expect($('update-banner')?.querySelector('span')?.textContent).toBe(text);
    act(() => $('update-banner-install')!.click());
    expect(onUpdate).toHaveBeenCalledTimes(1);
  });
});

describe('the update flow on screen', () => {
  it('a silent check that finds an update shows "Updating Quorble" at once', async () => {
    const host = fakeUpdateHost({ version: '2.0.0', body: '', date: '' });
    const model = createDesktopUpdateStore();
    const flow = createDesktopUpdateFlow({ store: model, getBridge: () => host.bridge });
    await render(<DesktopUpdateDialog model={model} />);
    await act(async () => void flow.check({ silent: true }));
    expect(dialogText().title).toBe('Updating Quorble');
    expect($('update-later')).toBeNull();
    act(() => host.emit({ kind: 'Started', contentLength: 200 }));
    act(() => host.emit({ kind: 'Progress', chunkLength: 100 }));
    expect($('update-progress-percent')?.textContent).toBe('50%');
  });
});

describe('CheckForUpdatesRow', () => {
  it('is absent in a browser', async () => {
    await render(<CheckForUpdatesRow />);
    expect($('profile-check-updates')).toBeNull();
  });

  it('in the desktop host: titled, and runs a check', async () => {
    const host = fakeUpdateHost(null);
    installHost(host.bridge);
    await render(<CheckForUpdatesRow />);
    const row = $('profile-check-updates')!;
    expect([...row.querySelectorAll('span')].map((s) => s.textContent)).toEqual([
      'Check for updates',
      'Download & install the latest desktop version',
    ]);
    await act(async () => row.click());
    expect(host.check).toHaveBeenCalledTimes(1);
  });
});
