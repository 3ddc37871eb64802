import { createStore } from 'zustand/vanilla';
import { readItem, writeItem } from './storage';

/** Layout of the wide window: below the breakpoint the screens stack without side panels. */
export const WEB_DESKTOP_SHELL_BREAKPOINT = 600;
export const WEB_RIGHT_PANEL_WIDTH = 320;
export const WEB_SIDE_PANEL_WIDTH_MIN = 200;
export const WEB_SIDE_PANEL_WIDTH_MAX = 560;
export const WEB_PANEL_RESIZE_HIT_PX = 16;
export const WEB_FOLDER_PREVIEW_LIMIT = 3;
export const WEB_MODAL_MAX_WIDTH = 768;
export const WEB_CREATE_FORM_MODAL_MAX_WIDTH = 512;
export const WEB_SHELL_FOOTER_BAR_MIN_HEIGHT = 75;
export const WEB_DESKTOP_HEADER_TOOLBAR_ROW_MIN_HEIGHT = 40;
export const WEB_DESKTOP_HEADER_TOOLBAR_PADDING_V = 12;
export const WEB_DESKTOP_HEADER_TOOLBAR_CHROME_HEIGHT = 64;
export const WEB_DESKTOP_RIGHT_TAB_SLOT_SIZE = 40;

export const WEB_SHELL_PANELS_KEY = '@quorble/web-shell-panels';

export interface WebShellPanels {
  leftCollapsed: boolean;
  rightCollapsed: boolean;
  leftPanelWidth: number;
  rightPanelWidth: number;
}

const DEFAULT_PANELS: WebShellPanels = {
  leftCollapsed: false,
  rightCollapsed: false,
  leftPanelWidth: WEB_RIGHT_PANEL_WIDTH,
  rightPanelWidth: WEB_RIGHT_PANEL_WIDTH,
};

const positive = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

export function readWebShellPanelsFromStorage(): WebShellPanels {
  const raw = readItem(WEB_SHELL_PANELS_KEY);
  if (raw === null) return { ...DEFAULT_PANELS };
  let stored: unknown;
  try {
    stored = JSON.parse(raw);
  } catch {
    return { ...DEFAULT_PANELS };
  }
  if (typeof stored !== 'object' || stored === null) return { ...DEFAULT_PANELS };
  const s = stored as Record<string, unknown>;
  // Before there were two panels one width was stored for both.
  const legacy = positive(s.sidePanelWidth) ? s.sidePanelWidth : WEB_RIGHT_PANEL_WIDTH;
  return {
    leftCollapsed: s.leftCollapsed === true,
    rightCollapsed: s.rightCollapsed === true,
    leftPanelWidth: positive(s.leftPanelWidth) ? s.leftPanelWidth : legacy,
    rightPanelWidth: positive(s.rightPanelWidth) ? s.rightPanelWidth : legacy,
  };
}

export function writeWebShellPanelsToStorage(panels: WebShellPanels): void {
  const { leftCollapsed, rightCollapsed, leftPanelWidth, rightPanelWidth } = panels;
  writeItem(WEB_SHELL_PANELS_KEY, JSON.stringify({ leftCollapsed, rightCollapsed, leftPanelWidth, rightPanelWidth }));
}

function clampPanelWidth(width: number, windowWidth: number, share: number): number {
  if (!Number.isFinite(width) || !(windowWidth > 0)) return WEB_RIGHT_PANEL_WIDTH;
  const upper = Math.min(WEB_SIDE_PANEL_WIDTH_MAX, Math.floor(share * windowWidth));
  if (upper <= 0) return WEB_RIGHT_PANEL_WIDTH;
  const lower = Math.min(WEB_SIDE_PANEL_WIDTH_MIN, upper);
  return Math.min(upper, Math.max(lower, width));
}

export function clampWebLeftPanelWidth(width: number, windowWidth: number): number {
  return clampPanelWidth(width, windowWidth, 0.4);
}

export function clampWebRightPanelWidth(width: number, windowWidth: number): number {
  return clampPanelWidth(width, windowWidth, 0.42);
}

export interface WebShellPanelsState extends WebShellPanels {
  setLeftCollapsed: (collapsed: boolean) => void;
  setRightCollapsed: (collapsed: boolean) => void;
  /** Stores the width as shown, i.e. clamped to the window it was chosen in. */
  setLeftPanelWidth: (width: number, windowWidth: number) => void;
  setRightPanelWidth: (width: number, windowWidth: number) => void;
}

/**
 * The stored widths are the user's choice; what is drawn is that choice clamped to the current
 * window (`clampWeb…PanelWidth` at render time). Narrowing the window therefore never overwrites the
 * choice, and widening it again brings the panels back at their chosen widths.
 */
export function createWebShellPanelsStore(initial: WebShellPanels = readWebShellPanelsFromStorage()) {
  const store = createStore<WebShellPanelsState>((set) => ({
    ...initial,
    setLeftCollapsed: (leftCollapsed) => set({ leftCollapsed }),
    setRightCollapsed: (rightCollapsed) => set({ rightCollapsed }),
    setLeftPanelWidth: (width, windowWidth) => set({ leftPanelWidth: clampWebLeftPanelWidth(width, windowWidth) }),
    setRightPanelWidth: (width, windowWidth) => set({ rightPanelWidth: clampWebRightPanelWidth(width, windowWidth) }),
  }));
  store.subscribe((state, previous) => {
    const changed =
      state.leftCollapsed !== previous.leftCollapsed ||
      state.rightCollapsed !== previous.rightCollapsed ||
      state.leftPanelWidth !== previous.leftPanelWidth ||
      state.rightPanelWidth !== previous.rightPanelWidth;
    if (changed) writeWebShellPanelsToStorage(state);
  });
  return store;
}

let shared: ReturnType<typeof createWebShellPanelsStore> | null = null;

/** The page's one panel store, read from storage on first use. */
export function webShellPanelsStore() {
  shared ??= createWebShellPanelsStore();
  return shared;
}
