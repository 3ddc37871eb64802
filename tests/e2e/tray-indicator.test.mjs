// The tray icon as a StatusNotifierItem, on a desktop whose panel speaks that protocol and has no
// XEmbed system tray: the item carries the id, title and icon, its menu opens the window and quits;
// the dock of such a desktop reads the unread count from the launcher entry signal.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';
import { watchLauncherEntries } from './lib/desktop-services.mjs';
import { StatusNotifierItem, startStatusNotifierHost } from './lib/status-notifier.mjs';

const RED_PNG = 'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQAQMAAAAlPW0iAAAAA1BMVEX/AAAZ4gk3AAAADElEQVQI12NgIA0AAAAwAAHHqoWOAAAAAElFTkSuQmCC';

describe('the tray icon as a StatusNotifierItem', { timeout: 180_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let quorble;
  let windowId;
  let item;
  let launcher;
  const last = (count, countVisible) => () => {
    const update = launcher.at(-1);
    return update?.count === count && update.countVisible === countVisible;
  };

  before(async () => {
    display = await startDisplay(cleanup);
    const host = await startStatusNotifierHost(cleanup);
    launcher = await watchLauncherEntries(host.bus);
    quorble = await launchQuorble(display, cleanup, { attach: true, env: host.env });
    windowId = await quorble.mainWindow();
    const registered = await waitFor('the item to register', () => host.items[0]);
    item = new StatusNotifierItem(host.bus, registered);
  });
  after(() => cleanup.run());

  it('registers as "quorble-tray" titled Quorble, with the default icon and the two menu entries', async () => {
    const properties = await item.properties();
    assert.equal(properties.Id, 'quorble-tray');
    assert.equal(properties.Title, 'Quorble');
    assert.equal(properties.Status, 'Active');
    assert.ok(properties.IconName.endsWith('.png'), properties.IconName);
    assert.deepEqual(
      (await item.menuEntries()).map(({ label }) => label),
      ['Open Quorble', 'Quit Quorble'],
    );
  });

  it('hands the icon the page sets to the panel, and the default one again on null', async () => {
    const { IconName: initial } = await item.properties();
    assert.deepEqual(await quorble.invoke('tray.set_icon', { id: 'quorble-tray', png: RED_PNG }), { ok: true, value: null });
    const custom = await waitFor('the new icon', async () => {
      const { IconName } = await item.properties();
      return IconName !== initial ? IconName : undefined;
    });
    assert.deepEqual(await readFile(custom), Buffer.from(RED_PNG, 'base64'));
    assert.deepEqual(await quorble.invoke('tray.set_icon', { id: 'quorble-tray', png: null }), { ok: true, value: null });
    await waitFor('the default icon', async () => (await item.properties()).IconName === initial);
  });

  it('puts the newest badge count on the launcher entry, and takes it away on none', async () => {
    const setBadge = (count) => quorble.executeAsync(`
      const [counts, done] = arguments;
      const win = window.__QUORBLE__.window.getCurrent();
      Promise.all(counts.map((n) => win.setBadgeCount(n))).then(() => done(true), (error) => done(String(error)));`, [count]);
    assert.equal(await setBadge([7, 8, 9]), true);
    await waitFor('the count 9 on the launcher', last(9, true));
    assert.deepEqual(launcher.at(-1), { appUri: 'application://quorble-desktop.desktop', count: 9, countVisible: true });
    assert.ok(launcher.every((update) => update.count >= 7), JSON.stringify(launcher));
    assert.equal(await setBadge([null]), true);
    await waitFor('the badge to go', last(0, false));
    // Left on the launcher for the quit below.
    assert.equal(await setBadge([4]), true);
    await waitFor('the count 4 on the launcher', last(4, true));
  });

  it('shows the hidden window again on "Open Quorble", with the page as it was', async () => {
    await quorble.execute(`window.__trayTestMark = 'kept';`);
    assert.deepEqual(await quorble.invoke('window.close'), { ok: true, value: null });
    await waitFor('the window to hide', async () => (await display.tools.mapState(windowId)) === 'IsUnMapped');
    await item.choose('Open Quorble');
    await waitFor('the window to show', async () => (await display.tools.mapState(windowId)) === 'IsViewable');
    assert.equal(await quorble.execute(`return window.__trayTestMark ?? null;`), 'kept');
  });

  it('ends the program with exit code 0 on "Quit Quorble", taking its count off the launcher', async () => {
    await item.choose('Quit Quorble');
    assert.deepEqual(await quorble.exited, { code: 0, signal: null });
    // Sent before the program ended; the bus may hand it over after the exit is seen.
    await waitFor('the count to go from the launcher', last(0, false));
  });
});
