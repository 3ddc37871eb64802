// The desktop's own surfaces while ada is signed in: the window title carries the unread count; with the
// window hidden, a message from tess raises one system notification (its text sent as text), the
// launcher entry and the tray image show the new count, and a click on the notification brings the
// window back on that chat.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startNotificationServer, watchLauncherEntries } from './lib/desktop-services.mjs';
import { startDisplay } from './lib/display.mjs';
import { ACCOUNT, Page, SERVICE_ORIGIN, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';
import { StatusNotifierItem, startStatusNotifierHost } from './lib/status-notifier.mjs';

const TESS = { email: 'tess@quorble.test', password: ACCOUNT.password };
const LAUNCHER_APP_URI = 'application://quorble-desktop.desktop';
// ada starts with two unread notifications; tess's message adds one.
const UNREAD_AT_START = 2;
const MESSAGE = '<b>Lunch</b> at <a href="https://example.com/">noon</a> & <img src="x">?';
const MESSAGE_AS_TEXT = '&lt;b&gt;Lunch&lt;/b&gt; at &lt;a href=&quot;https://example.com/&quot;&gt;noon&lt;/a&gt; &amp; &lt;img src=&quot;x&quot;&gt;?';
// The badge circle of the 64 × 64 tray image spans x 26..64, y 0..38; this point is inside it, beside the text.
const BADGE_POINT = { x: 30, y: 19 };
const BADGE_RED = [0xff, 0x3b, 0x30];
const SIGNED_IN_TIMEOUT_MS = 60_000;

async function tokenOf({ email, password }) {
  const form = new URLSearchParams({ grant_type: 'password', client_id: 'quorble-api', username: email, password, scope: 'openid' });
  const answer = await fetch(`${SERVICE_ORIGIN}/auth/realms/quorble/protocol/openid-connect/token`, { method: 'POST', body: form });
  return (await answer.json()).access_token;
}

async function service(token, method, path, body) {
  const answer = await fetch(`${SERVICE_ORIGIN}/app/api${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status}`);
  return answer.json();
}

const near = (colour, expected) => expected.every((value, i) => Math.abs(colour[i] - value) <= 8);

describe('unread count and system notifications on the desktop', { timeout: 300_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let quorble;
  let windowId;
  let notifications;
  let launcher;
  let trayItem;
  let tess;
  let directChat;

  const pageTitle = () => quorble.execute('return document.title;');

  before(async () => {
    display = await startDisplay(cleanup);
    const host = await startStatusNotifierHost(cleanup);
    notifications = await startNotificationServer(host.bus);
    launcher = await watchLauncherEntries(host.bus);
    await startStandInService(cleanup);
    quorble = await launchQuorble(display, cleanup, { attach: true, env: host.env });
    windowId = await quorble.mainWindow();
    trayItem = new StatusNotifierItem(host.bus, await waitFor('the tray item', () => host.items[0]));
    await signIn(quorble, new Page(quorble));
    // The signed-in services are running once the page shows the count it read from the service.
    await waitFor('the unread count in the title', async () => (await pageTitle()).startsWith(`(${UNREAD_AT_START}) `), {
      timeoutMs: SIGNED_IN_TIMEOUT_MS,
    });
    tess = await tokenOf(TESS);
    directChat = (await service(tess, 'GET', '/v1/chat/groups')).data.find((chat) => chat.is_dm).id;
  });
  after(() => cleanup.run());

  it('names the window as the page titles itself', async () => {
    const title = await pageTitle();
    await waitFor(`the window title "${title}"`, async () => (await display.tools.windowTitle(windowId)) === title);
  });

  it('with the window hidden, shows a message from tess as one system notification whose text stays text', async () => {
    assert.deepEqual(await quorble.invoke('window.close'), { ok: true, value: null });
    await waitFor('the window to hide', async () => (await display.tools.mapState(windowId)) === 'IsUnMapped');
    await service(tess, 'POST', `/v1/chat/group/send/${directChat}`, { message: MESSAGE });

    const [shown] = await waitFor('the system notification', () => (notifications.shown.length > 0 ? notifications.shown : undefined));
    assert.equal(shown.summary, 'tess');
    assert.equal(shown.body, MESSAGE_AS_TEXT);
    assert.ok(shown.actions.includes('default'), JSON.stringify(shown.actions));
  });

  it('shows the new count on the launcher, on the tray icon and in the window title', async () => {
    const count = UNREAD_AT_START + 1;
    await waitFor('the launcher count', () => {
      const last = launcher.at(-1);
      return last?.count === count && last.countVisible === true;
    });
    assert.equal(launcher.at(-1).appUri, LAUNCHER_APP_URI);

    await waitFor('the badge on the tray icon', async () => {
      const { IconName } = await trayItem.properties();
      return near(await display.tools.pixel(IconName, BADGE_POINT.x, BADGE_POINT.y), BADGE_RED);
    });
    await waitFor('the count in the window title', async () => (await display.tools.windowTitle(windowId))?.startsWith(`(${count}) `));
    assert.equal(notifications.shown.length, 1, JSON.stringify(notifications.shown));
  });

  it('shows and focuses the window on that chat when the notification is clicked', async () => {
    notifications.click(notifications.shown[0].id);
    await waitFor('the window to show with the focus', async () =>
      (await display.tools.mapState(windowId)) === 'IsViewable' && (await quorble.invoke('window.is_focused')).value === true,
    );
    await waitFor('the chat', async () => {
      const at = await quorble.execute('return location.pathname + location.search;');
      if (at !== `/chat?id=${directChat}`) throw new Error(`the page is at ${at}`);
      return true;
    });
  });
});
