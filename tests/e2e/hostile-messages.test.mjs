// Messages another member sends into the chat ada has open, in the real window: texts built to keep
// a Markdown parser busy for minutes leave the page answering, and a picture from another server is
// fetched only when ada asks for it ("Load image"), a choice the message keeps.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { servePages } from './lib/http-server.mjs';
import { Page, SERVICE_ORIGIN, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

// A 1×1 transparent GIF.
const PIXEL = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');

/** tess, signed in through the service's own API, writing to ada's direct chat. */
async function asTess() {
  const form = new URLSearchParams({ grant_type: 'password', client_id: 'quorble-api', scope: 'openid', username: 'tess@quorble.test', password: 'quorble-demo' });
  const token = await fetch(`${SERVICE_ORIGIN}/auth/realms/quorble/protocol/openid-connect/token`, { method: 'POST', body: form }).then((r) => r.json());
  const call = async (method, path, body) => {
    const response = await fetch(`${SERVICE_ORIGIN}/app${path}`, {
      method,
      headers: { Authorization: `Bearer ${token.access_token}`, 'Content-Type': 'application/json' },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    assert.ok(response.ok, `${method} ${path}: ${response.status}`);
    return response.json();
  };
  const direct = (await call('GET', '/api/v1/chat/groups')).data.find((c) => c.is_dm);
  return { directId: String(direct.id), send: (message) => call('POST', `/api/v1/chat/group/send/${direct.id}`, { message }) };
}


describe('hostile messages in the open chat', { timeout: 600_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let page;
  let tess;
  const pixelRequests = [];
  let pixelOrigin;

  before(async () => {
    await startStandInService(cleanup);
    pixelOrigin = await servePages({ '/pixel.gif': { type: 'image/gif', body: PIXEL } }, cleanup, pixelRequests);
    const display = await startDisplay(cleanup);
    const dirs = await privateDirs(cleanup);
    quorble = await launchQuorble(display, cleanup, { dirs });
    page = new Page(quorble);
    await signIn(quorble, page);
    tess = await asTess();
    await quorble.navigate(`quorble://app/chat?id=${tess.directId}`);
    await waitFor('the chat', () => page.exists('[data-testid="chat-screen"][data-fresh="true"] [data-virtuoso-scroller]'), { timeoutMs: 30_000 });
  });
  after(() => cleanup.run());


  for (const [name, text, marker] of [
    ["'>' x5000 + ' deep'", '>'.repeat(5000) + ' deep', 'deep'],
    ["'- ' x3000 + 'x'", '- '.repeat(3000) + 'x', 'x'],
    ["'[' x20000 + ']' x20000", '['.repeat(20_000) + ']'.repeat(20_000), '[[[['],
    ["'*a' x50000", '*a'.repeat(50_000), '*a*a*a'],
  ]) {
    it(`${name}: the page keeps answering and the message is drawn`, async () => {
      await tess.send(text);
      // Round trips of a trivial script while the message arrives and is drawn; before, one of these
      // waited from eight seconds to more than a minute.
      const trips = [];
      await waitFor(
        'the message drawn',
        async () => {
          const started = performance.now();
          const drawn = await quorble.execute(
            `const box = [...document.querySelectorAll('[data-testid="message-text"]')].at(-1);
             return !!box && box.textContent.includes(arguments[0]) && !box.querySelector('[aria-busy="true"], .message-text__plain');`,
            [marker],
          );
          trips.push(performance.now() - started);
          return drawn;
        },
        { timeoutMs: 30_000 },
      );
      console.log(`${name}: longest script round trip ${Math.max(...trips).toFixed(0)} ms over ${trips.length}`);
    });
  }

  it('a picture from another server waits for "Load image", which the message remembers', async () => {
    const address = `${pixelOrigin}/pixel.gif`;
    await tess.send(`Look at this ![chart](${address})`);
    const outside = '[data-testid="outside-image"]';
    await waitFor('the picture shown as its host', () => page.exists(outside), { timeoutMs: 30_000 });
    assert.equal(await page.text(`${outside} a`), `chart (${new URL(pixelOrigin).host})`);
    // Drawn, laid out, and given time in which a picture would have been fetched: nothing was asked.
    await new Promise((wake) => setTimeout(wake, 1_000));
    assert.deepEqual(pixelRequests, []);

    await page.click(`${outside} button`);
    const loaded = `img[src="${address}"]`;
    await waitFor('the picture loaded', () => quorble.execute(`const i = document.querySelector(arguments[0]); return !!i && i.complete && i.naturalWidth === 1;`, [loaded]));
    assert.deepEqual(pixelRequests, ['/pixel.gif']);

    // Opened again, the message shows the picture at once.
    await quorble.navigate(`quorble://app/chat?id=${tess.directId}`);
    await waitFor('the picture loaded again', () => quorble.execute(`const i = document.querySelector(arguments[0]); return !!i && i.complete && i.naturalWidth === 1;`, [loaded]), { timeoutMs: 30_000 });
    assert.equal(await page.exists(outside), false);
  });
});
