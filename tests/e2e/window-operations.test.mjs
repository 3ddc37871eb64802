import assert from 'node:assert/strict';
import { readdir, readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';

const MAXIMIZED = ['_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ'];
const ONE_PIXEL_PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

describe('window operations from the page', { timeout: 120_000 }, () => {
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

  const isMaximized = async () => (await quorble.invoke('window.is_maximized')).value;
  const wmMaximized = async () => {
    const state = await display.tools.netWmState(windowId);
    return MAXIMIZED.every((flag) => state.includes(flag));
  };

  it('shows one undecorated window titled Quorble that belongs to the program', async () => {
    assert.equal(await display.tools.windowPid(windowId), quorble.pid);
    assert.deepEqual(await display.tools.frameExtents(windowId), [0, 0, 0, 0]);
    assert.deepEqual(await quorble.invoke('window.title'), { ok: true, value: 'Quorble' });
    assert.deepEqual(await quorble.invoke('window.is_visible'), { ok: true, value: true });
  });

  it('toggles maximised through the window manager and reports the new size', async () => {
    assert.equal(await isMaximized(), false);
    await quorble.execute(`
      window.resizes = [];
      window.__QUORBLE__.window.getCurrent().onResized((size) => window.resizes.push(size));`);
    assert.deepEqual(await quorble.executeAsync(`
      const done = arguments[0];
      window.__QUORBLE__.window.getCurrent().toggleMaximize().then(() => done('ok'), done);`), 'ok');
    await waitFor('the window to be maximised', async () => (await isMaximized()) && (await wmMaximized()));
    const payload = await waitFor('a resize event for the maximised window', () =>
      quorble.execute('return window.resizes.find((size) => size.maximized) ?? null;'),
    );
    assert.ok(payload.width > 0 && payload.height > 0);

    assert.deepEqual(await quorble.invoke('window.toggle_maximize'), { ok: true, value: null });
    await waitFor('the window to be restored', async () => !(await isMaximized()) && !(await wmMaximized()));
  });

  it('refuses what the permission table does not grant, with a plain string', async () => {
    const cases = [
      { name: 'window.unminimize', error: 'window.unminimize not allowed' },
      { name: 'window.set_focus', error: 'window.set_focus not allowed' },
      { name: 'window.set_size', args: { width: 10, height: 10 }, error: 'window.set_size not allowed' },
      { name: 'no_such_command', error: 'command no_such_command not found' },
    ];
    for (const { name, args, error } of cases) {
      assert.deepEqual(await quorble.invoke(name, args), { ok: false, error, type: 'string' }, name);
    }
    const viaHelper = await quorble.executeAsync(`
      const done = arguments[0];
      window.__QUORBLE__.window.getCurrent().setFocus().then(() => done('resolved'), (e) => done([typeof e, e]));`);
    assert.deepEqual(viaHelper, ['string', 'window.set_focus not allowed']);
  });

  it('refuses bad arguments with a plain string', async () => {
    const cases = [
      { name: 'llm_start', args: { modelId: 'm', modelPath: '/nowhere/model.gguf', port: 70000 }, mentions: /port/ },
      { name: 'process.exit', args: { code: 'soon' }, mentions: /code/ },
      { name: 'tray.set_icon', args: { id: 'quorble-tray', png: 'not base64!' }, mentions: /Base64/ },
      { name: 'window.start_dragging', args: {}, mentions: /mouse button/ },
    ];
    for (const { name, args, mentions } of cases) {
      const outcome = await quorble.invoke(name, args);
      assert.equal(outcome.ok, false, name);
      assert.equal(outcome.type, 'string', name);
      assert.match(outcome.error, mentions, name);
    }
    assert.equal(quorble.alive(), true);
  });

  it('refuses a message nested 100000 deep with a reason, and keeps running', async () => {
    // Sent past the page bridge, which could not write it: the relay takes any text with a numeric id.
    const outcome = await quorble.executeAsync(`
      const done = arguments[0];
      const depth = 100000;
      const text = '{"id":-7,"name":"js_log","args":{"level":"info","message":' +
        '['.repeat(depth) + ']'.repeat(depth) + '}}';
      document.addEventListener('quorble:response', function answered(event) {
        const message = JSON.parse(event.detail);
        if (message.id !== -7) return;
        document.removeEventListener('quorble:response', answered);
        done(message);
      });
      document.dispatchEvent(new CustomEvent('quorble:request', { detail: text }));`);
    assert.deepEqual(outcome, { id: -7, ok: false, error: 'malformed bridge message: nested deeper than 64 levels' });
    assert.equal(quorble.alive(), true);
    assert.deepEqual(await quorble.invoke('app.name'), { ok: true, value: 'Quorble' });
  });

  it('answers the tray and notification helpers', async () => {
    const cases = [
      ['tray.get_by_id', { id: 'quorble-tray' }, 'quorble-tray'],
      ['tray.get_by_id', { id: 'other' }, null],
      ['notification.is_permission_granted', {}, true],
      ['notification.request_permission', {}, 'granted'],
    ];
    for (const [name, args, value] of cases) {
      assert.deepEqual(await quorble.invoke(name, args), { ok: true, value }, name);
    }
  });

  it('hands a new tray icon to the tray host as a private file, and restores the default', async () => {
    const iconDir = join(quorble.dirs.runtime, 'com.quorble.desktop');
    const customIcons = async () => (await readdir(iconDir)).filter((name) => name.startsWith('tray-icon-'));
    const icon = await quorble.executeAsync(`
      const [png, done] = arguments;
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      window.__QUORBLE__.tray.getById('quorble-tray')
        .then((tray) => tray.setIcon(bytes))
        .then(() => done('set'), done);`, [ONE_PIXEL_PNG]);
    assert.equal(icon, 'set');
    const [file] = await customIcons();
    assert.deepEqual(await readFile(join(iconDir, file)), Buffer.from(ONE_PIXEL_PNG, 'base64'));
    assert.equal((await stat(join(iconDir, file))).mode & 0o077, 0);

    const restored = await quorble.invoke('tray.set_icon', { id: 'quorble-tray', png: null });
    assert.deepEqual(restored, { ok: true, value: null });
    assert.deepEqual(await customIcons(), []);
  });

  it('moves the window when the page starts a drag on a mouse press', async () => {
    const { tools } = display;
    // A maximised window does not move.
    await quorble.invoke('window.unmaximize');
    await waitFor('the window to be restored', async () => !(await isMaximized()));
    await quorble.execute(`
      window.dragAnswer = undefined;
      document.addEventListener('mousedown', () => {
        window.__QUORBLE__.window.getCurrent().startDragging()
          .then(() => { window.dragAnswer = 'started'; }, (error) => { window.dragAnswer = error; });
      }, { once: true });`);
    const start = await tools.windowPosition(windowId);
    await tools.pointer(['mousemove', '400', '300']);
    await tools.pointer(['mousedown', '1']);
    try {
      const answer = await waitFor('the page to start the drag', () => quorble.execute('return window.dragAnswer;'));
      assert.equal(answer, 'started');
      // The window manager takes the pointer once it has the request, and resists moves off a screen
      // edge for a few pixels: keep moving until the window has followed down and to the right.
      let step = 0;
      await waitFor('the window to follow the pointer', async () => {
        step += 1;
        await tools.pointer(['mousemove', String(400 + 40 * step), String(300 + 30 * step)]);
        const now = await tools.windowPosition(windowId);
        return now.x > start.x && now.y > start.y;
      });
    } finally {
      await tools.pointer(['mouseup', '1']);
    }
  });

  it("hands the mouse's side buttons to the page as back and forward", async () => {
    await quorble.execute(`
      window.sideButtons = [];
      window.addEventListener('mouseup', (event) => window.sideButtons.push(event.button));`);
    await display.tools.click(windowId, 8);
    await display.tools.click(windowId, 9);
    const buttons = await waitFor('both buttons in the page', async () => {
      const seen = await quorble.execute('return window.sideButtons;');
      return seen.length >= 2 ? seen : undefined;
    });
    assert.deepEqual(buttons, [3, 4]);
  });

  it('minimises through the window manager', async () => {
    assert.deepEqual(await quorble.invoke('window.minimize'), { ok: true, value: null });
    await waitFor('the window to be minimised', async () => {
      const minimized = (await quorble.invoke('window.is_minimized')).value;
      return minimized && (await display.tools.netWmState(windowId)).includes('_NET_WM_STATE_HIDDEN');
    });
  });
});
