import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { NARROW, origin, signedInShell, signIn, useBrowser, WIDE } from '../lib/harness.mjs';

const theme = (page) => page.evaluate(() => document.documentElement.dataset.theme);
const background = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);

describe('shell', () => {
  const t = useBrowser();

  it('with the preference "auto" the colours follow the system scheme without a reload', async () => {
    const { page } = t;
    await page.emulateMedia({ colorScheme: 'light' });
    await page.goto(`${origin}/login`);
    await page.getByLabel('Email').waitFor();
    assert.equal(await theme(page), 'light');
    const light = await background(page);
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    assert.notEqual(await background(page), light);
  });

  it('a preference chosen in another window of the client switches this one', async () => {
    const { page, context } = t;
    await page.emulateMedia({ colorScheme: 'light' });
    await page.goto(`${origin}/login`);
    await page.getByLabel('Email').waitFor();
    const other = await context.newPage();
    await other.goto(`${origin}/login`);
    await other.evaluate(() => localStorage.setItem('@quorble/theme-preference', 'dark'));
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    await other.close();
  });

  for (const [stored, system, expected] of [
    ['dark', 'light', 'rgb(23, 25, 28)'],
    ['light', 'dark', 'rgb(246, 247, 249)'],
  ]) {
    it(`the first frame is drawn in the stored theme (${stored}) while the system is ${system}, before any script of the client runs`, async () => {
      const { page } = t;
      await page.emulateMedia({ colorScheme: system });
      await page.goto(`${origin}/login`);
      await page.evaluate((value) => localStorage.setItem('@quorble/theme-preference', value), stored);
      // The client's scripts are held back: what shows meanwhile is the page's first frame.
      let release;
      const held = new Promise((resolve) => (release = resolve));
      await page.route(/\.(js|tsx)(\?|$)/, async (route) => {
        await held;
        await route.continue();
      });
      await page.goto(`${origin}/login`, { waitUntil: 'commit' });
      await page.locator('#splash').waitFor();
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('splash')).backgroundColor), expected);
      release();
      await page.unrouteAll({ behavior: 'ignoreErrors' });
    });
  }

  it('the signed-in area switches between the wide and the narrow layout on resize', async () => {
    const { page } = t;
    await signIn(page);
    await signedInShell(page);
    await page.getByTestId('shell-wide').waitFor();
    await page.setViewportSize(NARROW);
    await page.getByTestId('shell-narrow').waitFor();
    assert.equal(await page.getByTestId('shell-wide').count(), 0);
    await page.setViewportSize(WIDE);
    await page.getByTestId('shell-wide').waitFor();
  });
});
