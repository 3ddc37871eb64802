// A link in a chat message opens in the system browser (a stand-in URL opener first on PATH records
// it) and the window keeps the app, on the chat it showed.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Page, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { APP_ORIGIN, launchQuorble, privateDirs } from './lib/quorble.mjs';
import { urlOpener } from './lib/url-opener.mjs';

// The first answer of the seeded "Formatting" chat links to the docs.
const DOCS = 'https://example.com/docs';
const LINK = `[data-testid="chat-screen"][data-fresh="true"] .message-text a[href="${DOCS}"]`;

describe('a link in a chat', { timeout: 300_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let page;
  let opener;

  before(async () => {
    await startStandInService(cleanup);
    const display = await startDisplay(cleanup);
    const dirs = await privateDirs(cleanup);
    opener = urlOpener(dirs);
    quorble = await launchQuorble(display, cleanup, { dirs, env: opener.env });
    page = new Page(quorble);
    await signIn(quorble, page);
  });
  after(() => cleanup.run());

  it('opens in the system browser, and the app stays on the chat', async () => {
    // The chat list is virtualised: the search brings the chat's row into view.
    await page.type('[data-testid="chat-list"] input[type="search"]', 'Formatting');
    const row = '[data-testid="chat-list"][data-search="Formatting"] a[href^="/chat?id="]';
    await waitFor('the chat in the list', () => page.exists(row));
    await page.click(row);
    // The link is in the chat's first answer, above the newest blocks the chat opens at.
    await waitFor('the chat', () => page.exists('[data-testid="chat-screen"][data-fresh="true"] [data-virtuoso-scroller]'));
    // The list measures blocks as it draws them and may move them meanwhile: the link counts as shown
    // once a look finds it inside the list's box without having to scroll.
    await waitFor('the link shown', () =>
      quorble.execute(
        `const list = document.querySelector('[data-testid="chat-screen"] [data-virtuoso-scroller]');
         const link = document.querySelector(arguments[0]);
         if (!link) {
           list.scrollTo(0, 0);
           return false;
         }
         const box = link.getBoundingClientRect();
         const view = list.getBoundingClientRect();
         if (box.top >= view.top && box.bottom <= view.bottom) return true;
         link.scrollIntoView({ block: 'center' });
         return false;`,
        [LINK],
      ),
    );
    const chatAddress = await quorble.execute('return location.pathname + location.search;');
    const mark = randomUUID();
    await quorble.execute('window.__chatLinkMark = arguments[0];', [mark]);
    const openedBefore = await opener.opened();

    await page.click(LINK);

    await waitFor('the system browser to be asked', async () => (await opener.opened()).length > openedBefore.length);
    assert.deepEqual((await opener.opened()).slice(openedBefore.length), [DOCS]);
    // The same document, on the same chat, still with the host.
    assert.deepEqual(await quorble.pageState(), { origin: APP_ORIGIN, rendered: true, host: true });
    assert.equal(await quorble.execute('return window.__chatLinkMark ?? null;'), mark);
    assert.equal(await quorble.execute('return location.pathname + location.search;'), chatAddress);
  });
});
