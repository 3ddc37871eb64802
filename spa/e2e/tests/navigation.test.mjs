import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, signedInShell, signIn, useBrowser } from '../lib/harness.mjs';

const SIZES = { narrow: { width: 560, height: 760 }, wide: { width: 1280, height: 800 } };

const path = (page) => new URL(page.url()).pathname;
const at = (page, expected) => page.waitForURL((url) => url.pathname === expected);

/** The mouse's side buttons, pressed and released as the hardware does (Playwright offers only three buttons). */
async function sideButton(page, button) {
  const cdp = await page.context().newCDPSession(page);
  const where = { x: 300, y: 400, button, clickCount: 1 };
  await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', buttons: button === 'back' ? 8 : 16, ...where });
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', buttons: 0, ...where });
  await cdp.detach();
}

const INPUTS = {
  'the header': { back: (page) => page.getByTestId('page-back').click(), forward: null },
  'Alt+Left / Alt+Right': { back: (page) => page.keyboard.press('Alt+ArrowLeft'), forward: (page) => page.keyboard.press('Alt+ArrowRight') },
  'the mouse side buttons': { back: (page) => sideButton(page, 'back'), forward: (page) => sideButton(page, 'forward') },
};

const ROWS = Object.entries(SIZES).flatMap(([size, viewport]) => Object.entries(INPUTS).map(([input, how]) => ({ size, viewport, input, how })));

describe('ways back', () => {
  const t = useBrowser();

  async function signedIn(viewport) {
    const { page } = t;
    await page.setViewportSize(viewport);
    await signIn(page);
    await signedInShell(page);
    return page;
  }

  for (const { size, viewport, input, how } of ROWS) {
    it(`${size}, ${input}: back to the previous page once, forward again; a screen opened first goes to its parent`, async () => {
      const page = await signedIn(viewport);
      await page.goto(`${origin}/profile`);
      await page.getByTestId('profile-screen').waitFor();
      await page.getByRole('link', { name: 'Nickname' }).first().click();
      await page.getByTestId('nickname-screen').waitFor();

      await how.back(page);
      await at(page, '/profile');
      await page.getByTestId('profile-screen').waitFor();
      // One press is one step: the browser's own handling of the same press does not add a second.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(path(page), '/profile');
      if (how.forward) {
        await how.forward(page);
        await at(page, '/profile/nickname');
      }

      // Opened first, from outside the app: back leads to the screen's parent and stays in the app.
      await page.goto(`${origin}/folder/f1/wiki`);
      await page.getByTestId('not-available').waitFor();
      await how.back(page);
      await at(page, '/folder/f1');
      await page.getByTestId('placeholder-screen').waitFor();
    });
  }

  it('crossing the narrow width keeps the screen and swaps the sidebar for the tab bar and back', async () => {
    const page = await signedIn(SIZES.wide);
    await page.goto(`${origin}/profile/nickname`);
    await page.getByTestId('nickname-screen').waitFor();
    await page.getByTestId('left-panel').waitFor();

    await page.setViewportSize(SIZES.narrow);
    await page.getByTestId('shell-narrow').waitFor();
    assert.equal(path(page), '/profile/nickname');
    await page.getByTestId('page-back').waitFor();

    await page.setViewportSize(SIZES.wide);
    await page.getByTestId('left-panel').waitFor();
    assert.equal(path(page), '/profile/nickname');
    await page.getByTestId('nickname-screen').waitFor();
  });

  it('the narrow tab bar reaches every list of the wide sidebar', async () => {
    const page = await signedIn(SIZES.wide);
    // A link's text may begin with its unread count ("2Notifications"): the names are what follows.
    const sidebar = (await page.getByTestId('left-panel').locator('nav a').evaluateAll((links) => links.map((a) => a.textContent))).map((name) =>
      name.replace(/^(\d+|99\+)/, ''),
    );
    await page.setViewportSize(SIZES.narrow);
    await page.goto(`${origin}/home`);
    const bar = page.getByTestId('tab-bar');
    await bar.waitFor();
    const tabs = await bar.locator('a').allTextContents();
    await bar.getByTestId('tab-bar-more').click();
    const more = await page.getByRole('menuitem').allTextContents();
    assert.deepEqual([...tabs, ...more].filter((name) => name !== 'Chats').sort(), [...sidebar].sort());

    await page.getByRole('menuitem', { name: 'Notifications' }).click();
    await at(page, '/notifications');
    await bar.waitFor();
    assert.equal(await bar.getByTestId('tab-bar-more').getAttribute('class'), 'tab-bar__tab active');
  });
});
