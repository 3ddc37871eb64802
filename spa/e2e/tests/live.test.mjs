import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { actAsDesktopHost, origin, PASSWORD, service, signedInShell, signIn, useBrowser } from '../lib/harness.mjs';

/** tess, signed in through the service's own API: what another person's client would do. */
async function asTess() {
  const form = new URLSearchParams({ grant_type: 'password', client_id: 'quorble-api', scope: 'openid', username: 'tess@quorble.test', password: PASSWORD });
  const token = await fetch(`${origin}/auth/realms/quorble/protocol/openid-connect/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: form,
  }).then((r) => r.json());
  const call = async (method, path, body) => {
    const response = await fetch(`${origin}/app${path}`, {
      method,
      headers: { Authorization: `Bearer ${token.access_token}`, 'Content-Type': 'application/json' },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    assert.ok(response.ok, `${method} ${path}: ${response.status}`);
    return response.json();
  };
  const chats = (await call('GET', '/api/v1/chat/groups')).data;
  const direct = chats.find((c) => c.is_dm);
  const team = chats.find((c) => c.name === 'Team Quorble');
  return {
    directId: String(direct.id),
    teamId: String(team.id),
    sendToAda: (message) => call('POST', `/api/v1/chat/group/send/${direct.id}`, { message }),
    sendToTeam: (message) => call('POST', `/api/v1/chat/group/send/${team.id}`, { message, assistant_ids: [] }),
    heartbeat: (state) => call('POST', '/api/v2/presence/heartbeat', { state, conn: 'tess-e2e' }),
  };
}

const globalStreams = async () => (await fetch(`${origin}/__control/global-stream`).then((r) => r.json())).open;
const control = (path, body) =>
  fetch(`${origin}/__control${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) }).then((r) => {
    assert.ok(r.ok, `${path}: ${r.status}`);
    return r.json();
  });

/** Waits for the page's stream to be open at the service. */
async function streamOpen(page, fastForward = false) {
  for (;;) {
    if ((await globalStreams()) > 0) return;
    // The client waits 5 s after a cut; move the page's clock on instead of waiting that long.
    if (fastForward) await page.clock.fastForward(1000);
    else await new Promise((wake) => setTimeout(wake, 50));
  }
}

const messageList = (page) => page.locator('[data-testid="chat-screen"] [data-virtuoso-scroller]');
/** Waits until the open chat's list is within `limits` pixels of its end, e.g. { below: 48 }. */
const listEndWithin = (page, { below = Infinity, above = -Infinity }) =>
  page.waitForFunction(
    ([below, above]) => {
      const list = document.querySelector('[data-testid="chat-screen"] [data-virtuoso-scroller]');
      const distance = list ? list.scrollHeight - list.scrollTop - list.clientHeight : NaN;
      return distance < below && distance > above;
    },
    [below, above],
  );
const blockCountIs = (page, n) =>
  page.waitForFunction((n) => Number(document.querySelector('[data-testid="chat-screen"]')?.dataset.blockCount) === n, n);

const rows = (page) => page.locator('[data-testid="notification-row"]');
const blockCount = (page) => page.locator('[data-testid="chat-screen"][data-fresh="true"]').getAttribute('data-block-count').then(Number);

async function signedInOnly(t) {
  await signIn(t.page);
  await signedInShell(t.page);
}

describe('live updates', () => {
  const t = useBrowser();

  async function adaOnNotifications() {
    await actAsDesktopHost(t.context);
    await signIn(t.page);
    await signedInShell(t.page);
    await t.page.goto(`${origin}/notifications`);
    await rows(t.page).first().waitFor();
    await t.page.waitForFunction(() => document.title === '(2) Quorble');
    await streamOpen(t.page);
  }

  it("tess's message reaches ada's open list and the window title at once", async () => {
    await adaOnNotifications();
    const tess = await asTess();
    await tess.sendToAda('Are you there?');
    await t.page.waitForFunction(() => document.title === '(3) Quorble');
    assert.equal(await rows(t.page).first().locator('.notification__text').textContent(), 'Tess Tester sent you a message');
    await t.page.getByRole('button', { name: 'Mark all as read' }).click();
    await t.page.waitForFunction(() => document.title === 'Quorble');
  });

  it("with the direct chat open, tess's message appears in it and her message in another chat raises that chat's counter", async () => {
    await signedInOnly(t);
    const tess = await asTess();
    await t.page.goto(`${origin}/chat?id=${tess.directId}`);
    const before = await blockCount(t.page);
    await streamOpen(t.page);
    await tess.sendToAda('Lunch moved to one');
    await t.page.locator('[data-testid="message-block"]', { hasText: 'Lunch moved to one' }).waitFor();
    assert.equal(await blockCount(t.page), before + 1);
    const teamUnread = t.page.getByTestId(`chat-row-${tess.teamId}`).getByTestId('chat-row-unread');
    await t.page.getByLabel('Search chats').fill('Team');
    assert.equal(await teamUnread.textContent(), '1');
    await tess.sendToTeam('Any news?');
    await t.page.waitForFunction((id) => document.querySelector(`[data-testid="chat-row-${id}"] [data-testid="chat-row-unread"]`)?.textContent === '2', tess.teamId);
  });

  it("tess's message sent after ada's chat was read but before her stream first opened still appears in it, once", async () => {
    await signedInOnly(t);
    await streamOpen(t.page); // the shell's own stream, before the reload: not the one held below
    const tess = await asTess();
    // The reloaded page's first stream request waits until tess has sent.
    let opened;
    const opening = new Promise((resolve) => (opened = resolve));
    const waiting = [];
    await t.page.route('**/app/sse-global**', async (route) => {
      waiting.push(route);
      await opening;
      await route.continue().catch(() => undefined); // the page before the reload has gone
    });
    await t.page.goto(`${origin}/chat?id=${tess.directId}`);
    const before = await blockCount(t.page);
    while (waiting.length === 0) await new Promise((wake) => setTimeout(wake, 50));
    await tess.sendToAda('Sent in the gap');
    opened();
    await streamOpen(t.page);
    await t.page.locator('[data-testid="message-block"]', { hasText: 'Sent in the gap' }).waitFor();
    assert.equal(await blockCount(t.page), before + 1);
  });

  it("a burst of tess's messages keeps ada's open chat at the newest; once ada scrolls up, new ones leave her where she is", async () => {
    await signedInOnly(t);
    const tess = await asTess();
    await t.page.goto(`${origin}/chat?id=${tess.directId}`);
    const before = await blockCount(t.page);
    await streamOpen(t.page);
    for (let n = 1; n <= 200; n += 1) await tess.sendToAda(`burst ${n}`);
    await blockCountIs(t.page, before + 200);
    await t.page.locator('[data-testid="message-block"]', { hasText: 'burst 200' }).waitFor();
    await listEndWithin(t.page, { below: 48 });

    await messageList(t.page).hover();
    await t.page.mouse.wheel(0, -2000);
    await listEndWithin(t.page, { above: 1000 });
    const reading = await messageList(t.page).evaluate((e) => e.scrollTop);
    for (let n = 201; n <= 210; n += 1) await tess.sendToAda(`burst ${n}`);
    await blockCountIs(t.page, before + 210);
    const now = await messageList(t.page).evaluate((e) => e.scrollTop);
    assert.ok(Math.abs(now - reading) < 50, `the reader stays where she was (${reading} → ${now})`);
  });

  it("tess's presence shows on ada's contacts as it changes", async () => {
    await actAsDesktopHost(t.context);
    await signIn(t.page);
    await signedInShell(t.page);
    await t.page.goto(`${origin}/contacts`);
    const dot = t.page.locator('[data-testid="contact-row"] .presence-dot').first();
    await dot.waitFor();
    await streamOpen(t.page);
    const tess = await asTess();
    await tess.heartbeat('online');
    await t.page.waitForFunction((el) => el.className.includes('presence-dot--online'), await dot.elementHandle());
    await tess.heartbeat('away');
    await t.page.waitForFunction((el) => el.className.includes('presence-dot--away'), await dot.elementHandle());
  });

  for (const framing of ['id-after-data', 'split-writes', 'multi-line', 'crlf']) {
    it(`events arrive whole with framing "${framing}", and a poison event before them changes nothing`, async () => {
      await adaOnNotifications();
      assert.ok((await service.requests()).some((r) => r.path.startsWith('/app/sse-global')), 'the log holds stream requests');
      await service.clearRequests();
      await control('/global-stream', { framing });
      await control('/global-event', { to: 'ada@quorble.test', raw: '{"type": "notification", "data": 17}' });
      await control('/global-event', { to: 'ada@quorble.test', raw: 'not json at all' });
      await control('/global-event', { to: 'ada@quorble.test', event: { type: 'wiki_updated', data: { folder: 1 } } });
      const tess = await asTess();
      await tess.sendToAda(`framed ${framing}`);
      await t.page.waitForFunction(() => document.title === '(3) Quorble');
      assert.equal(await rows(t.page).count(), 4);
      const reconnections = (await service.requests()).filter((r) => r.path.startsWith('/app/sse-global'));
      assert.deepEqual(reconnections, [], 'the same connection carried on');
    });
  }

  it('the stream cut 100 times while tess sends 500 messages: ada ends with all 500, none twice', { timeout: 240_000 }, async () => {
    await t.page.clock.install();
    await adaOnNotifications();
    const tess = await asTess();
    // The open direct chat is the view that must end with every message once.
    await t.page.goto(`${origin}/chat?id=${tess.directId}`);
    const before = await blockCount(t.page);
    await streamOpen(t.page, true);
    let sent = 0;
    const sending = (async () => {
      for (; sent < 500; sent += 1) await tess.sendToAda(`message ${sent + 1}`);
    })();
    for (let cut = 0; cut < 100; cut += 1) {
      await streamOpen(t.page, true);
      const { dropped } = await control('/global-stream/drop', {});
      assert.ok(dropped >= 1, 'a stream was cut');
    }
    await sending;
    await streamOpen(t.page, true);
    await t.page.waitForFunction((n) => Number(document.querySelector('[data-testid="chat-screen"]')?.dataset.blockCount) >= n, before + 500, { timeout: 60_000 });
    await t.page.locator('[data-testid="message-block"]', { hasText: 'message 500' }).last().waitFor();
    assert.equal(await blockCount(t.page), before + 500);
    // And the unread counter in the title has not drifted: it is the service's own count. Ada reads
    // the open chat, so its message notifications are marked read while they arrive; once the marks
    // are done the title and the service agree.
    const token = await t.page.evaluate(() => localStorage.getItem('kc_access_token'));
    const serviceCount = () =>
      fetch(`${origin}/app/api/v2/notifications/count`, { headers: { Authorization: `Bearer ${token}` } })
        .then((r) => r.json())
        .then(({ count }) => count);
    const titleOf = (count) => (count > 0 ? `(${count}) Quorble` : 'Quorble');
    let agreed = false;
    for (let tries = 0; tries < 60 && !agreed; tries += 1) {
      agreed = (await t.page.title()) === titleOf(await serviceCount());
      if (!agreed) await new Promise((resolve) => setTimeout(resolve, 500));
    }
    assert.ok(agreed, `the title "${await t.page.title()}" shows the service's count ${await serviceCount()}`);
  });
});
