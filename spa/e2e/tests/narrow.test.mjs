import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { actAsDesktopHost, origin, signedInShell, signIn, useBrowser } from '../lib/harness.mjs';
import { trackQuiet } from '../lib/quiet.mjs';

// The narrowest window the program is used in, with the desktop title bar taking its 28 px.
const NARROW = { width: 500, height: 800 };

/** Opens a chat of the seeded list by name; the list is virtualised, so through its search. */
async function openChat(page, name) {
  await page.goto(`${origin}/home`);
  await page.getByLabel('Search chats').fill(name);
  await page.getByTestId('chat-list').getByRole('link', { name: new RegExp(name) }).first().click();
  await page.locator('[data-testid="chat-screen"] [data-testid="message-block"]').first().waitFor();
}

/** Every screen a signed-in user reaches; `fills` marks those that fill the window and must not scroll it. */
const SCREENS = [
  { name: 'chats', path: '/home', fills: true },
  { name: 'open chat', open: (page) => openChat(page, 'Team Quorble'), fills: true },
  { name: 'new chat', path: '/chat-create' },
  { name: 'assistants', path: '/assistants', ready: (page) => page.getByTestId('ungrouped-section').waitFor() },
  { name: 'assistant groups', path: '/assistant-groups' },
  { name: 'new assistant', path: '/assistant/create' },
  { name: 'new assistant group', path: '/assistant-folder/create' },
  { name: 'marketplace', path: '/assistant/marketplace' },
  { name: 'folders', path: '/folders' },
  { name: 'files', path: '/files' },
  { name: 'archive', path: '/archive' },
  { name: 'contacts', path: '/contacts' },
  { name: 'notifications', path: '/notifications', ready: (page) => page.getByTestId('notification-row').first().waitFor() },
  { name: 'notification settings', path: '/notifications/settings' },
  { name: 'invitations', path: '/invites' },
  { name: 'profile', path: '/profile' },
  { name: 'nickname', path: '/profile/nickname' },
  { name: 'change password', path: '/profile/change-password' },
  { name: 'two-factor', path: '/profile/two-factor' },
  { name: 'debug logs', path: '/profile/debug-logs' },
  { name: 'local models', path: '/profile/local-models' },
  { name: 'debates', path: '/debate' },
];

/** Scrolls the page and every scrolling box to its end, until nothing grows any more (virtualised lists). */
async function scrollEverythingToTheEnd(page) {
  let before = '';
  for (let i = 0; i < 20; i += 1) {
    const now = await page.evaluate(() => {
      const boxes = [document.scrollingElement, ...document.querySelectorAll('*')].filter((el) => {
        if (el === document.scrollingElement) return true;
        const style = getComputedStyle(el);
        return /(auto|scroll)/.test(style.overflowY) && el.scrollHeight > el.clientHeight;
      });
      for (const box of boxes) box.scrollTop = box.scrollHeight;
      return boxes.map((box) => box.scrollHeight).join(',');
    });
    if (now === before) return;
    before = now;
    await page.waitForTimeout(150);
  }
}

/** What reaches past the viewport's sides, what a fixed piece pushes out, and what the floating button covers. */
function layoutProblems({ fills }) {
  const width = document.documentElement.clientWidth;
  const height = window.innerHeight;
  const problems = [];
  const describe = (el) => {
    const text = (el.getAttribute('aria-label') ?? el.textContent ?? '').trim().slice(0, 30);
    return `<${el.tagName.toLowerCase()} class="${el.className}">${text}`;
  };
  const visible = (el, rect) => rect.width > 0 && rect.height > 0 && getComputedStyle(el).visibility !== 'hidden';
  // An element cut by a box that clips it (ellipsis, a scroller) is that box's business, not the page's.
  const clipped = (el) => {
    for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
      const style = getComputedStyle(p);
      if (style.overflowX !== 'visible' || style.overflowY !== 'visible') return true;
    }
    return false;
  };
  if (document.documentElement.scrollWidth > width) problems.push(`the page scrolls sideways (${document.documentElement.scrollWidth} > ${width})`);
  for (const el of document.body.querySelectorAll('*')) {
    const rect = el.getBoundingClientRect();
    if (!visible(el, rect)) continue;
    if ((rect.right > width + 1 || rect.left < -1) && !clipped(el)) problems.push(`${describe(el)} reaches past the side (${Math.round(rect.left)}..${Math.round(rect.right)})`);
    if (getComputedStyle(el).position === 'fixed' && rect.bottom > height + 1) problems.push(`${describe(el)} is cut at the bottom`);
  }
  if (fills && document.documentElement.scrollHeight > height) {
    problems.push(`the screen is taller than the window by ${document.documentElement.scrollHeight - height} px`);
  }
  const fab = document.querySelector('.fab');
  if (fab) {
    const f = fab.getBoundingClientRect();
    for (const el of document.querySelectorAll('main a, main button, main time, main input, main select, main textarea')) {
      const r = el.getBoundingClientRect();
      if (!visible(el, r) || el.closest('.fab')) continue;
      if (r.left < f.right && r.right > f.left && r.top < f.bottom && r.bottom > f.top) problems.push(`the floating button covers ${describe(el)}`);
    }
  }
  return problems;
}

describe('every screen in a 500 px window', () => {
  const t = useBrowser();

  for (const screen of SCREENS) {
    it(`${screen.name}: nothing reaches past the window, nothing is covered at the end`, async () => {
      const { page, context } = t;
      await actAsDesktopHost(context, { window: true });
      await page.setViewportSize(NARROW);
      const quiet = trackQuiet(page);
      await signIn(page);
      await signedInShell(page);
      if (screen.open) await screen.open(page);
      else await page.goto(`${origin}${screen.path}`);
      await page.locator('.window-titlebar').waitFor();
      await quiet();
      if (screen.ready) await screen.ready(page);
      await scrollEverythingToTheEnd(page);
      assert.deepEqual(await page.evaluate(layoutProblems, { fills: screen.fills ?? false }), []);
    });
  }
});
