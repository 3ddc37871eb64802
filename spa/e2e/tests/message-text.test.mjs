/**
 * Rendered hostile messages in a real browser: nothing runs, nothing navigates, nothing leaves the
 * machine. The page (e2e/fixtures/message-text) renders every text of the renderer's hostile table.
 * Needs no stand-in service: `node --test e2e/tests/message-text.test.mjs` runs it on its own.
 */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchBrowser } from '../lib/browser.mjs';
import { serveFixturePage } from '../lib/fixture-pages.mjs';

describe('message text in Chromium', () => {
  let running;
  let fixture;
  before(async () => {
    fixture = await serveFixturePage('message-text');
    running = await launchBrowser();
  });
  after(async () => {
    await running?.close();
    await fixture?.stop();
  });

  /** A page of the fixture whose requests may only reach the fixture's own server. */
  async function openPage(query) {
    const context = await running.browser.newContext({ viewport: { width: 1280, height: 800 } });
    context.setDefaultTimeout(15_000);
    const outside = [];
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(fixture.origin + '/')) return route.continue();
      outside.push(url);
      return route.abort();
    });
    const page = await context.newPage();
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
    const popups = [];
    context.on('page', (p) => popups.push(p.url()));
    await page.goto(`${fixture.url}${query}`);
    // Every message has left the plain first form: the renderer has loaded and rendered them.
    await page.locator('[data-testid="message-text"]').first().waitFor({ state: 'attached' });
    await page.waitForFunction(() => document.querySelectorAll('.message-text__plain').length === 0);
    return { context, page, outside, dialogs, popups };
  }

  it('hostile messages run no script, open no dialog and load nothing from outside', async () => {
    const { context, page, outside, dialogs, popups } = await openPage('?show=hostile');
    try {
      const cases = await page.locator('[data-case]').count();
      assert.ok(cases > 30, `the page shows the hostile table (${cases} cases)`);
      // The payloads' markup is on screen as text.
      assert.match(await page.locator('main').innerText(), /<script>window\.__pwned=1<\/script>/);
      // Give handlers such as onerror and onload the chance they would have taken: the whole page
      // has been on screen (lazy images load) and the network has gone quiet.
      await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      await page.waitForLoadState('networkidle');
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      assert.equal(await page.locator('main script, main iframe, main object, main embed, main form, main style, main svg').count(), 0);

      // Clicking every link text, followable or not, leaves the page where it is.
      const before = page.url();
      const clickable = page.locator('main .md-link-text, main .md-image-text');
      const blocked = await clickable.count();
      assert.ok(blocked > 10, `blocked links show as text (${blocked})`);
      for (let i = 0; i < blocked; i++) await clickable.nth(i).click();
      for (const href of await page.locator('main a').evaluateAll((links) => links.map((a) => [a.href, a.target, a.rel]))) {
        assert.match(href[0], /^(https?:\/\/|mailto:)/);
        assert.deepEqual(href.slice(1), ['_blank', 'noopener noreferrer']);
      }
      assert.equal(page.url(), before);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      assert.deepEqual({ dialogs, popups }, { dialogs: [], popups: [] });
      // The only outside requests are the images the table allows (Markdown images with https addresses);
      // the hostile "src=x" images would have asked the page's own server.
      const allowedImages = await page.locator('[data-case]').evaluateAll((cases) => cases.flatMap((c) => JSON.parse(c.dataset.images)));
      for (const url of outside) assert.ok(allowedImages.includes(url), `outside request ${url}`);
      assert.deepEqual(fixture.requests.filter((path) => /\/x$/.test(path)), []);
    } finally {
      await context.close();
    }
  });

  it('a followable link opens a new browsing context without a way back to the client', async () => {
    const { context, page, outside } = await openPage('');
    try {
      const popup = context.waitForEvent('page');
      await page.getByRole('link', { name: 'the benchmark notes' }).click();
      const opened = await popup;
      // The new page cannot reach the client's window (noopener) and was not told where it came from.
      assert.equal(await opened.evaluate(() => window.opener), null);
      assert.deepEqual(outside, ['https://example.com/notes']);
      assert.equal(page.url(), `${fixture.url}`);
    } finally {
      await context.close();
    }
  });
});
