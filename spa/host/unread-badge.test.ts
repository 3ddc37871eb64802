// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeHost as fakeBridge, installHost, uninstallHost } from '@/test/fake-host';
import { badgeText } from './badge-images';
import { applyUnreadCount, createCountApplier, titleWithCount, TRAY_ID } from './unread-badge';

function fakeHost() {
  const win = { setOverlayIcon: vi.fn(async () => undefined), setBadgeCount: vi.fn(async () => undefined) };
  const tray = { id: TRAY_ID, setIcon: vi.fn(async () => undefined) };
  const getById = vi.fn(async (id: string) => (id === TRAY_ID ? tray : null));
  installHost(fakeBridge({}, { window: { getCurrent: () => win }, tray: { getById } }).bridge);
  return { win, tray };
}

const png = (label: string) => new TextEncoder().encode(label);

afterEach(() => {
  uninstallHost();
  document.title = 'Quorble';
});

describe('badge text and title', () => {
  it.each([
    { count: 0, badge: '0', title: 'Quorble', from: 'Quorble' },
    { count: 4, badge: '4', title: '(4) Quorble', from: '(3) Quorble' },
    { count: 150, badge: '99+', title: '(150) Quorble', from: 'Quorble' },
    { count: 0, badge: '0', title: 'Quorble', from: '(12) Quorble' },
    { count: 99, badge: '99', title: '(99) (x) Quorble', from: '(x) Quorble' },
  ])('$count: badge "$badge", "$from" becomes "$title"', ({ count, badge, title, from }) => {
    expect(badgeText(count)).toBe(badge);
    expect(titleWithCount(from, count, true)).toBe(title);
  });

  it('outside the desktop host the title carries no count', () => {
    expect(titleWithCount('(3) Quorble', 5, false)).toBe('Quorble');
  });
});

describe('applying a count in the desktop host', () => {
  const surfaces = (tray: Uint8Array | null) => ({ drawOverlay: async () => png('overlay'), drawTray: async () => tray });

  it('a count draws the overlay and the tray image, sets the launcher badge and the title prefix', async () => {
    const { win, tray } = fakeHost();
    document.title = '(3) Quorble';
    await applyUnreadCount(150, surfaces(png('tray')));
    expect(win.setOverlayIcon).toHaveBeenCalledWith(png('overlay'));
    expect(tray.setIcon).toHaveBeenCalledWith(png('tray'));
    expect(win.setBadgeCount).toHaveBeenCalledWith(150);
    expect(document.title).toBe('(150) Quorble');
  });

  it('0 gives the tray its own icon back, removes the overlay, clears the badge and the prefix', async () => {
    const { win, tray } = fakeHost();
    document.title = '(3) Quorble';
    await applyUnreadCount(0, surfaces(png('tray')));
    expect(tray.setIcon).toHaveBeenCalledWith(null);
    expect(win.setOverlayIcon).toHaveBeenCalledWith(undefined);
    expect(win.setBadgeCount).toHaveBeenCalledWith(undefined);
    expect(document.title).toBe('Quorble');
  });

  it('without a picture to draw on (the base icon did not load) the tray gets its own icon, never an empty one', async () => {
    const { tray } = fakeHost();
    await applyUnreadCount(2, surfaces(null));
    expect(tray.setIcon).toHaveBeenCalledWith(null);
  });

  it('a refusing facility does not stop the others', async () => {
    const { win } = fakeHost();
    win.setOverlayIcon.mockRejectedValue('window.set_overlay_icon not allowed');
    await applyUnreadCount(2, surfaces(png('tray')));
    expect(win.setBadgeCount).toHaveBeenCalledWith(2);
    expect(document.title).toBe('(2) Quorble');
  });
});

describe('applying counts one after another', () => {
  it('counts are applied in order and only the newest that waited: 1, then 4, never 2 or 3', async () => {
    const gate = deferred<void>();
    const applied: number[] = [];
    const applier = createCountApplier(async (n) => {
      applied.push(n);
      if (n === 1) await gate.promise;
    });
    applier.push(1);
    applier.push(2);
    applier.push(3);
    applier.push(4);
    gate.resolve();
    await applier.idle();
    expect(applied).toEqual([1, 4]);
  });
});
