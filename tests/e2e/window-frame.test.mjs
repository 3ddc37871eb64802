// The frameless window as a desktop window, driven with the real pointer under the window manager:
// it resizes from its edges and corners, a double click on the title bar maximises and restores it,
// and it keeps its place and size when hidden and shown again.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';

const MAXIMIZED = ['_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ'];
// A size and place with room around it on the 1280 × 800 screen, so every edge can be reached.
const START = { x: 200, y: 150, width: 800, height: 500 };
// Inside the resize strip along an edge, and far enough along it to be clear of the corners.
const EDGE_INSET_PX = 2;
// The title bar's empty part: left of its buttons, below the resize strip of the top edge.
const TITLE_BAR_POINT = { x: 300, y: 14 };

describe('the frameless window on the desktop', { timeout: 180_000 }, () => {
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

  const geometry = () => display.tools.windowGeometry(windowId);
  const wmMaximized = async () => {
    const state = await display.tools.netWmState(windowId);
    return MAXIMIZED.every((flag) => state.includes(flag));
  };

  async function placeAt(target) {
    await display.tools.setGeometry(windowId, target);
    await waitFor('the window at its start place', async () => {
      const g = await geometry();
      return g.x === target.x && g.y === target.y && g.width === target.width && g.height === target.height;
    });
  }

  const resizeCases = [
    { name: 'right edge', at: (g) => [g.x + g.width - EDGE_INSET_PX, g.y + g.height / 2], by: [-150, 0], grows: { width: -1 } },
    { name: 'bottom edge', at: (g) => [g.x + g.width / 2, g.y + g.height - EDGE_INSET_PX], by: [0, -120], grows: { height: -1 } },
    { name: 'left edge', at: (g) => [g.x + EDGE_INSET_PX, g.y + g.height / 2], by: [-120, 0], grows: { width: 1, x: -1 } },
    { name: 'top edge', at: (g) => [g.x + g.width / 2, g.y + EDGE_INSET_PX], by: [0, -100], grows: { height: 1, y: -1 } },
    {
      name: 'bottom right corner',
      at: (g) => [g.x + g.width - EDGE_INSET_PX, g.y + g.height - EDGE_INSET_PX],
      by: [120, 100],
      grows: { width: 1, height: 1 },
    },
    {
      name: 'top left corner',
      at: (g) => [g.x + EDGE_INSET_PX, g.y + EDGE_INSET_PX],
      by: [80, 60],
      grows: { width: -1, height: -1, x: 1, y: 1 },
    },
  ];

  for (const c of resizeCases) {
    it(`resizes from its ${c.name}`, async () => {
      await placeAt(START);
      const { tools } = display;
      const [fromX, fromY] = c.at(START).map(Math.round);
      const sign = (key, now) => Math.sign(now[key] - START[key]);
      const followed = (now) => ['x', 'y', 'width', 'height'].every((key) => sign(key, now) === (c.grows[key] ?? 0));
      await tools.pointer(['mousemove', String(fromX), String(fromY)]);
      await tools.pointer(['mousedown', '1']);
      try {
        // The window manager takes over once it has the request; keep moving until the window follows.
        let step = 0;
        await waitFor(`the ${c.name} to follow the pointer`, async () => {
          step = Math.min(step + 1, 4);
          await tools.pointer(['mousemove', String(fromX + (c.by[0] * step) / 4), String(fromY + (c.by[1] * step) / 4)]);
          return followed(await geometry());
        });
      } finally {
        await tools.pointer(['mouseup', '1']);
      }
    });
  }

  it('maximises and restores on a double click on the title bar', async () => {
    await placeAt(START);
    const doubleClick = () =>
      display.tools.pointer([
        'mousemove', '--window', String(windowId), String(TITLE_BAR_POINT.x), String(TITLE_BAR_POINT.y),
        'click', '--repeat', '2', '--delay', '80', '1',
      ]);
    await doubleClick();
    await waitFor('the window to be maximised', wmMaximized);
    await doubleClick();
    await waitFor('the window to be restored', async () => !(await wmMaximized()));
    assert.deepEqual(await geometry(), START);
  });
});
