import { describe, expect, it } from 'vitest';
import { createDesktopUpdateStore } from './store';

describe('DesktopUpdateModel', () => {
  it('starts hidden, with nothing offered', () => {
    const s = createDesktopUpdateStore().getState();
    expect({ mode: s.mode, version: s.version, notes: s.notes, progress: s.progress, errorMsg: s.errorMsg }).toEqual({
      mode: 'hidden',
      version: '',
      notes: '',
      progress: 0,
      errorMsg: '',
    });
    expect(s.bannerVisible).toBe(false);
    expect(s.resolver).toBeNull();
  });

  it('askInstall shows the question and clears what the previous run left', () => {
    const store = createDesktopUpdateStore();
    store.getState().showError('disk full');
    store.getState().setProgress(0.7);
    void store.getState().askInstall('2.0.0', 'Faster start-up');
    expect(store.getState()).toMatchObject({ mode: 'available', version: '2.0.0', notes: 'Faster start-up', progress: 0, errorMsg: '' });
    expect(store.getState().resolver).not.toBeNull();
  });

  it.each([
    ['accept', true, 'downloading'],
    ['decline', false, 'hidden'],
    ['dismiss', false, 'hidden'],
  ] as const)('%s answers %s and leaves the dialog %s', async (operation, answer, mode) => {
    const store = createDesktopUpdateStore();
    const asked = store.getState().askInstall('2.0.0', '');
    store.getState()[operation]();
    await expect(asked).resolves.toBe(answer);
    expect(store.getState().mode).toBe(mode);
    expect(store.getState().resolver).toBeNull();
  });

  it('an answer completes once: later answers change the mode but not the result', async () => {
    const store = createDesktopUpdateStore();
    const results: boolean[] = [];
    const asked = store.getState().askInstall('2.0.0', '').then((r) => results.push(r));
    store.getState().accept();
    store.getState().decline();
    store.getState().dismiss();
    await asked;
    expect(results).toEqual([true]);
    expect(store.getState().mode).toBe('hidden');
  });

  it('a second question declines the one still open, so its caller is not left waiting', async () => {
    const store = createDesktopUpdateStore();
    const first = store.getState().askInstall('2.0.0', '');
    const second = store.getState().askInstall('2.0.1', '');
    await expect(first).resolves.toBe(false);
    store.getState().accept();
    await expect(second).resolves.toBe(true);
  });

  it.each([
    [0.25, 0.25],
    [-0.5, 0],
    [1.7, 1],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 1],
  ])('setProgress(%s) keeps %s', (given, kept) => {
    const store = createDesktopUpdateStore();
    store.getState().setProgress(given);
    expect(store.getState().progress).toBe(kept);
  });

  it('showDownloading starts from zero and takes the banner away', () => {
    const store = createDesktopUpdateStore();
    store.getState().showBanner('2.0.0');
    store.getState().setProgress(0.5);
    store.getState().showError('x');
    store.getState().showDownloading('2.0.0');
    expect(store.getState()).toMatchObject({ mode: 'downloading', version: '2.0.0', progress: 0, errorMsg: '', bannerVisible: false });
  });

  it('the banner is independent of the dialog', () => {
    const store = createDesktopUpdateStore();
    store.getState().showBanner('2.0.0');
    store.getState().showUpToDate('1.3.3');
    expect(store.getState()).toMatchObject({ mode: 'uptodate', version: '1.3.3', bannerVisible: true, bannerVersion: '2.0.0' });
    store.getState().hideBanner();
    expect(store.getState()).toMatchObject({ mode: 'uptodate', bannerVisible: false });
  });
});
