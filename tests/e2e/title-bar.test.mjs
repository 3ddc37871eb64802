// The client's own title bar in the frameless window, driven with the real pointer: its buttons
// minimise, maximise and restore (the label follows, whoever maximised), hide on close, and
// dragging its empty part moves the window.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { APP_ORIGIN, launchQuorble } from './lib/quorble.mjs';

const MAXIMIZED = ['_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ'];
const BUTTON = {
  minimize: '[data-testid="titlebar-minimize"]',
  maximize: '[data-testid="titlebar-maximize"]',
  close: '[data-testid="titlebar-close"]',
};
// Far enough from the buttons at the right end to be the bar's empty, draggable part.
const EMPTY_PART_X_PX = 300;

describe("the client's title bar", { timeout: 180_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let quorble;
  let windowId;

  before(async () => {
    display = await startDisplay(cleanup);
    quorble = await launchQuorble(display, cleanup);
    windowId = await quorble.mainWindow();
  });
  after(() => cleanup.run());

  const wmMaximized = async () => {
    const state = await display.tools.netWmState(windowId);
    return MAXIMIZED.every((flag) => state.includes(flag));
  };
  const maximizeLabel = () =>
    quorble.execute(`return document.querySelector(arguments[0])?.getAttribute('aria-label') ?? null;`, [BUTTON.maximize]);

  /** Screen coordinates of a point in an element (the window is frameless: its client area is the window). */
  async function screenPoint(selector, { x } = {}) {
    const rect = await quorble.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       return { left: r.left, top: r.top, width: r.width, height: r.height };`,
      [selector],
    );
    const origin = await display.tools.windowPosition(windowId);
    return {
      x: Math.round(origin.x + (x ?? rect.left + rect.width / 2)),
      y: Math.round(origin.y + rect.top + rect.height / 2),
    };
  }

  async function click(selector) {
    const { x, y } = await screenPoint(selector);
    await display.tools.pointer(['mousemove', String(x), String(y), 'click', '1']);
  }

  it('shows the bar with its three buttons in the desktop program', async () => {
    const labels = await quorble.execute(
      `return Object.values(arguments[0]).map((s) => document.querySelector(s)?.getAttribute('aria-label'));`,
      [BUTTON],
    );
    assert.deepEqual(labels, ['Minimize', 'Maximize', 'Close']);
  });

  it('maximises and restores from its middle button, whose label follows', async () => {
    assert.equal(await wmMaximized(), false);
    await click(BUTTON.maximize);
    await waitFor('the window to be maximised', async () => (await wmMaximized()) && (await maximizeLabel()) === 'Restore');
    await click(BUTTON.maximize);
    await waitFor('the window to be restored', async () => !(await wmMaximized()) && (await maximizeLabel()) === 'Maximize');
  });

  it('follows a maximise made by the window manager', async () => {
    await display.tools.setMaximized(windowId, true);
    await waitFor('the label to read Restore', async () => (await maximizeLabel()) === 'Restore');
    await display.tools.setMaximized(windowId, false);
    await waitFor('the label to read Maximize', async () => (await maximizeLabel()) === 'Maximize');
  });

  it('moves the window when its empty part is dragged', async () => {
    const { tools } = display;
    const start = await tools.windowPosition(windowId);
    const from = await screenPoint('[data-testid="window-titlebar"]', { x: EMPTY_PART_X_PX });
    await tools.pointer(['mousemove', String(from.x), String(from.y)]);
    await tools.pointer(['mousedown', '1']);
    try {
      // The window manager takes the pointer once it has the request, and resists moves off a screen
      // edge for a few pixels: keep moving until the window has followed down and to the right.
      let step = 0;
      await waitFor('the window to follow the pointer', async () => {
        step += 1;
        await tools.pointer(['mousemove', String(from.x + 40 * step), String(from.y + 30 * step)]);
        const now = await tools.windowPosition(windowId);
        return now.x > start.x && now.y > start.y;
      });
    } finally {
      await tools.pointer(['mouseup', '1']);
    }
  });

  it('minimises from its first button', async () => {
    await click(BUTTON.minimize);
    await waitFor('the window to be minimised', async () =>
      (await display.tools.netWmState(windowId)).includes('_NET_WM_STATE_HIDDEN'),
    );
    await display.tools.activate(windowId);
    await waitFor('the window to be back', async () => (await display.tools.mapState(windowId)) === 'IsViewable');
  });

  it('hides the window on close while the program and its page live on', async () => {
    await quorble.execute(`window.__titleBarTestMark = 'kept';`);
    await click(BUTTON.close);
    // The first close says that the program keeps running in the tray; its button hides the window.
    const told = '[data-testid="tray-close-notice"] .ui-dialog__actions button';
    await waitFor('the tray notice', async () => quorble.execute(`return document.querySelector(arguments[0]) !== null;`, [told]));
    await click(told);
    await waitFor('the window to be hidden', async () => (await display.tools.mapState(windowId)) === 'IsUnMapped');
    assert.equal(quorble.alive(), true);
    assert.deepEqual(await quorble.pageState(), { origin: APP_ORIGIN, rendered: true, host: true });
    assert.equal(await quorble.execute(`return window.__titleBarTestMark ?? null;`), 'kept');
  });
});
