// The tray icon in an XEmbed system tray: a left click and the menu's "Open Quorble" bring a hidden
// window back with its page as it was; "Quit Quorble" ends the program and its local model server.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, afterEach, before, describe, it } from 'node:test';

import { startDisplay, startSystemTray } from './lib/display.mjs';
import { placeModel } from './lib/local-ai.mjs';
import { Cleanup, findProcesses, stopProcess, waitFor } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

// Larger than the program's default window, so the tray at the bottom right stays uncovered.
const SCREEN = '1600x1000x24';
const MODEL = { id: 'llama-3.1-8b', fileName: 'llama-3.1-8b-instruct-q4_k_m.gguf', sizeBytes: 4920739232 };
const MODEL_READY_TIMEOUT_MS = 120_000;
const MENU_ITEMS = { open: 1, quit: 2 };
// 16 × 16, all red.
const RED_PNG = 'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQAQMAAAAlPW0iAAAAA1BMVEX/AAAZ4gk3AAAADElEQVQI12NgIA0AAAAwAAHHqoWOAAAAAElFTkSuQmCC';
// The tray's background shows around the icon, so the window's mean colour is only mostly red.
const isRed = ([r, g, b]) => r > 200 && r - Math.max(g, b) > 100;

describe('the tray icon', { timeout: 400_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  // Each case's program ends with the case: two icons in the tray would be ambiguous.
  let programCleanup;

  before(async () => {
    display = await startDisplay(cleanup, { screen: SCREEN });
    await startSystemTray(display, cleanup);
  });
  afterEach(() => programCleanup?.run());
  after(() => cleanup.run());

  async function launched(options = {}) {
    programCleanup = new Cleanup();
    const quorble = await launchQuorble(display, programCleanup, { attach: true, ...options });
    const windowId = await quorble.mainWindow();
    const trayIcon = await waitFor('the tray icon', () => display.tools.trayIcon());
    return { quorble, windowId, trayIcon };
  }

  async function chooseFromMenu(trayIcon, item) {
    await display.tools.click(trayIcon, 3);
    await waitFor('the tray menu', async () => (await display.tools.popupMenus()).length === 1);
    await display.tools.keys(...Array(item).fill('Down'), 'Return');
  }

  async function hideWithPageState(quorble, windowId) {
    // A page that is reloaded or replaced loses this.
    await quorble.execute(`window.__trayTestMark = 'kept';`);
    await quorble.executeAsync(`
      const done = arguments[0];
      window.__QUORBLE__.window.getCurrent().close().then(() => done('closed'), done);`);
    await waitFor('the window to hide', async () => (await display.tools.mapState(windowId)) === 'IsUnMapped');
  }

  async function assertShownWithPageKept(quorble, windowId) {
    await waitFor('the window to show', async () => (await display.tools.mapState(windowId)) === 'IsViewable');
    assert.deepEqual(await quorble.invoke('window.is_visible'), { ok: true, value: true });
    assert.equal(await quorble.execute(`return window.__trayTestMark ?? null;`), 'kept');
  }

  const openings = [
    { how: 'a left click on the icon', open: (trayIcon) => display.tools.click(trayIcon, 1) },
    {
      how: '"Open Quorble" in its right-button menu',
      open: async (trayIcon, windowId) => {
        await display.tools.click(trayIcon, 3);
        await waitFor('the tray menu', async () => (await display.tools.popupMenus()).length === 1);
        // The right button only opens the menu.
        assert.equal(await display.tools.mapState(windowId), 'IsUnMapped');
        await display.tools.keys(...Array(MENU_ITEMS.open).fill('Down'), 'Return');
      },
    },
  ];
  for (const { how, open } of openings) {
    it(`shows the hidden window again on ${how}, with the page as it was`, async () => {
      const { quorble, windowId, trayIcon } = await launched();
      await hideWithPageState(quorble, windowId);
      await open(trayIcon, windowId);
      await assertShownWithPageKept(quorble, windowId);
    });
  }

  it('restores and focuses a minimised window on a left click', async () => {
    const { quorble, windowId, trayIcon } = await launched();
    assert.deepEqual(await quorble.invoke('window.minimize'), { ok: true, value: null });
    await waitFor('the window to be minimised', async () =>
      (await display.tools.netWmState(windowId)).includes('_NET_WM_STATE_HIDDEN'),
    );
    await display.tools.click(trayIcon, 1);
    await waitFor('the window to be restored and focused', async () => {
      const minimised = (await display.tools.netWmState(windowId)).includes('_NET_WM_STATE_HIDDEN');
      return !minimised && (await quorble.invoke('window.is_focused')).value === true;
    });
  });

  it('shows the icon the page sets, and the default one again on null', async () => {
    const { quorble, trayIcon } = await launched();
    const initial = await display.tools.meanColour(trayIcon);
    assert.equal(isRed(initial), false);
    assert.deepEqual(await quorble.invoke('tray.set_icon', { id: 'quorble-tray', png: RED_PNG }), { ok: true, value: null });
    let seen;
    await waitFor('the red icon', async () => isRed((seen = await display.tools.meanColour(trayIcon)))).catch((error) => {
      throw new Error(`${error.message} (mean colour ${seen}, was ${initial})`);
    });
    assert.deepEqual(await quorble.invoke('tray.set_icon', { id: 'quorble-tray', png: null }), { ok: true, value: null });
    await waitFor('the default icon', async () => {
      const colour = await display.tools.meanColour(trayIcon);
      return colour.every((value, i) => Math.abs(value - initial[i]) <= 2);
    });
  });

  it('ends the program with exit code 0 on "Quit Quorble", leaving no llama-server behind', async () => {
    const dirs = await privateDirs(cleanup);
    const modelPath = await placeModel(dirs, MODEL.fileName, MODEL.sizeBytes);
    const { quorble, trayIcon } = await launched({ dirs });
    const started = await quorble.invoke('llm_start', { modelId: MODEL.id, modelPath });
    assert.equal(started.ok, true, JSON.stringify(started));
    const servers = await waitFor(
      'llama-server to run',
      async () => {
        const pids = await processesWith(modelPath);
        return pids.length > 0 ? pids : undefined;
      },
      { timeoutMs: MODEL_READY_TIMEOUT_MS },
    );
    // Should the program fail to stop it, the test must not leave it running either.
    cleanup.add(async () => {
      for (const pid of servers) await stopProcess(pid);
    });

    await chooseFromMenu(trayIcon, MENU_ITEMS.quit);
    assert.deepEqual(await quorble.exited, { code: 0, signal: null });
    await waitFor('llama-server to end', async () => (await processesWith(modelPath)).length === 0);
  });
});

/** Processes whose command line holds `text` (the model path only the server started here was given). */
function processesWith(text) {
  return findProcesses(async (pid) => (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0').includes(text));
}
