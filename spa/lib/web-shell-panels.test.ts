import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '@/test/memory-storage';
import {
  clampWebLeftPanelWidth,
  clampWebRightPanelWidth,
  createWebShellPanelsStore,
  readWebShellPanelsFromStorage,
  WEB_SHELL_PANELS_KEY,
} from './web-shell-panels';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal('localStorage', storage);
});
afterEach(() => vi.unstubAllGlobals());

const DEFAULTS = { leftCollapsed: false, rightCollapsed: false, leftPanelWidth: 320, rightPanelWidth: 320 };

describe('reading the panel state', () => {
  it.each([
    ['nothing stored', null, DEFAULTS],
    ['unreadable JSON', '{left', DEFAULTS],
    ['JSON that is no object', '42', DEFAULTS],
    ['the legacy single width', '{"sidePanelWidth": 400}', { ...DEFAULTS, leftPanelWidth: 400, rightPanelWidth: 400 }],
    ['own widths win over the legacy one', '{"sidePanelWidth": 400, "leftPanelWidth": 250}', { ...DEFAULTS, leftPanelWidth: 250, rightPanelWidth: 400 }],
    ['widths that are not positive finite numbers', '{"leftPanelWidth": -5, "rightPanelWidth": "300", "sidePanelWidth": 0}', DEFAULTS],
    ['collapsed only when stored as true', '{"leftCollapsed": true, "rightCollapsed": "true"}', { ...DEFAULTS, leftCollapsed: true }],
  ])('%s', (_, stored, expected) => {
    if (stored !== null) storage.setItem(WEB_SHELL_PANELS_KEY, stored);
    expect(readWebShellPanelsFromStorage()).toEqual(expected);
  });

  it('without page storage: both panels open at 320', () => {
    vi.stubGlobal('localStorage', undefined);
    expect(readWebShellPanelsFromStorage()).toEqual(DEFAULTS);
  });
});

describe('clamping a panel width', () => {
  it.each([
    // [width, window, left, right]
    [400, 1280, 400, 400],
    [400, 1000, 400, 400], // 0.4 × 1000 = 400
    [400, 900, 360, 378],
    [100, 1280, 200, 200],
    [900, 2000, 560, 560],
    [300, 400, 160, 168], // upper bound below 200: the lower bound shrinks with it
    [Number.NaN, 1280, 320, 320],
    [Number.POSITIVE_INFINITY, 1280, 320, 320],
    [300, 0, 320, 320],
    [300, 2, 320, 320], // upper bound 0
  ])('%s in a window of %s: left %s, right %s', (width, windowWidth, left, right) => {
    expect(clampWebLeftPanelWidth(width, windowWidth)).toBe(left);
    expect(clampWebRightPanelWidth(width, windowWidth)).toBe(right);
  });
});

describe('panel store', () => {
  it('writes every change back at once, with exactly the four members', () => {
    const store = createWebShellPanelsStore();
    store.getState().setLeftCollapsed(true);
    expect(JSON.parse(storage.getItem(WEB_SHELL_PANELS_KEY)!)).toEqual({ ...DEFAULTS, leftCollapsed: true });
    store.getState().setRightPanelWidth(9999, 1000);
    expect(JSON.parse(storage.getItem(WEB_SHELL_PANELS_KEY)!)).toEqual({ ...DEFAULTS, leftCollapsed: true, rightPanelWidth: 420 });
  });
});
