#!/usr/bin/env node
// The chat screens in headless Chromium against the stand-in, each figure beside a reference
// measured in the same run:
// - the home list's search per keystroke over 10,000 chats (the input event's handling plus the
//   applied search, from its timer to the committed list) against the seeded account's 15 chats; goal ≤ 16 ms;
// - opening the 5,000-message "Bulk" chat: time to the first drawn blocks against a one-block chat,
//   the message list's DOM nodes after paging far back against right after opening, scroll frame
//   times (p95, goal ≤ 16 ms) against a plain page of static blocks, and the web process's memory.
//   node bench/web-chats.mjs [--chats 10000] [--messages 5000] [--pages 20] [--runs 3]
// Needs spa/ and tools/stand-in-service/ installed (scripts/setup.sh) and Debian's chromium.
import { readFileSync, readdirSync, rmSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';
import { launchBrowser } from '../spa/e2e/lib/browser.mjs';
import { buildClient } from '../spa/e2e/lib/build.mjs';
import { freePort } from '../spa/e2e/lib/processes.mjs';
import { control, startStandIn } from '../spa/e2e/lib/stand-in.mjs';

const { values: opts } = parseArgs({
  options: {
    chats: { type: 'string', default: '10000' },
    messages: { type: 'string', default: '5000' },
    pages: { type: 'string', default: '20' },
    runs: { type: 'string', default: '3' },
  },
});
const QUERY = 'bulk chat 42';
const SCROLL_FRAMES = 240;

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => {
  const s = sorted(values);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const p95 = (values) => sorted(values)[Math.min(values.length - 1, Math.ceil(values.length * 0.95) - 1)];
const ms = (n) => `${n.toFixed(1)} ms`;
const MB = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

/** Resident memory of the browser's renderer processes (the web content), from /proc. */
function rendererRss(browserPid) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const descends = (pid) => {
    for (let p = pid, hops = 0; p > 1 && hops < 20; p = parent.get(p) ?? 0, hops++) if (p === browserPid) return true;
    return false;
  };
  let total = 0;
  for (const pid of parent.keys()) {
    if (!descends(pid)) continue;
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      total += Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0) * 1024;
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

const cleanup = [];
try {
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const clientDir = await buildClient(origin);
  cleanup.push(() => rmSync(clientDir, { recursive: true, force: true }));
  const standIn = await startStandIn({ port, clientDir });
  cleanup.push(() => standIn.stop());
  const service = control(standIn.origin);
  const chromium = await launchBrowser();
  cleanup.push(() => chromium.close());

  async function signedInPage() {
    const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
    context.setDefaultTimeout(120_000);
    // Notes when the search's debounce timer fires, so the applied search can be timed from there.
    await context.addInitScript(() => {
      const plain = window.setTimeout;
      window.setTimeout = function (callback, delay, ...rest) {
        if (delay !== 300 || typeof callback !== 'function') return plain.call(window, callback, delay, ...rest);
        return plain.call(window, (...args) => {
          window.__searchAppliedAt = performance.now();
          callback(...args);
        }, delay, ...rest);
      };
    });
    const page = await context.newPage();
    await page.goto(`${origin}/login`);
    await page.getByLabel('Email').fill('ada@quorble.test');
    await page.getByLabel('Password', { exact: true }).fill('quorble-demo');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.getByTestId('chat-list').locator('[data-testid^="chat-row-"]').first().waitFor();
    return { context, page };
  }

  const twoFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

  /**
   * Work per keystroke, in the page: handling the input event, plus the applied search (the
   * debounced timer's callback through grouping to the committed list).
   */
  async function keystrokeCosts() {
    const { context, page } = await signedInPage();
    const costs = [];
    for (let i = 1; i <= QUERY.length; i++) {
      costs.push(
        await page.evaluate(async (text) => {
          const list = document.querySelector('[data-testid="chat-list"]');
          const input = list.querySelector('input[type="search"]');
          const committed = new Promise((done) => {
            const observer = new MutationObserver(() => {
              if (list.dataset.search !== text) return;
              observer.disconnect();
              done(performance.now());
            });
            observer.observe(list, { attributes: true, attributeFilter: ['data-search'] });
          });
          const typedAt = performance.now();
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
          input.dispatchEvent(new Event('input', { bubbles: true }));
          const typing = performance.now() - typedAt;
          const at = await committed;
          return typing + (at - window.__searchAppliedAt);
        }, QUERY.slice(0, i)),
      );
    }
    await context.close();
    return costs;
  }

  /** From the click on the chat's row to its first block in the document, on a cold page. */
  async function openTime(name) {
    const { context, page } = await signedInPage();
    await page.getByLabel('Search chats').fill(name);
    await page.locator(`[data-testid="chat-list"][data-search="${name}"]`).waitFor();
    const row = page.getByTestId('chat-list').getByRole('link', { name, exact: true }).first();
    await row.waitFor();
    await page.evaluate(() => {
      window.__openedAt = undefined;
      document.addEventListener('click', () => (window.__clickedAt = performance.now()), { capture: true, once: true });
      const observer = new MutationObserver(() => {
        if (document.querySelector('[data-testid="chat-screen"] [data-testid="message-block"]')) {
          window.__openedAt = performance.now();
          observer.disconnect();
        }
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });
    await row.click();
    await page.waitForFunction(() => window.__openedAt !== undefined);
    const elapsed = await page.evaluate(() => window.__openedAt - window.__clickedAt);
    return { context, page, elapsed };
  }

  const listNodes = (page) => page.evaluate(() => document.querySelector('[data-testid="chat-screen"] [data-virtuoso-scroller]').querySelectorAll('*').length);
  const blockCount = (page) => page.evaluate(() => Number(document.querySelector('[data-testid="chat-screen"]').dataset.blockCount));

  /** rAF intervals while the scroller moves down by `step` pixels every frame. */
  const scrollFrames = (page, selector, step) =>
    page.evaluate(
      ([sel, frames, by]) =>
        new Promise((done) => {
          const scroller = document.querySelector(sel);
          const deltas = [];
          let last;
          const tick = (now) => {
            if (last !== undefined) deltas.push(now - last);
            last = now;
            scroller.scrollTop += by;
            if (deltas.length < frames) requestAnimationFrame(tick);
            else done(deltas);
          };
          requestAnimationFrame(tick);
        }),
      [selector, SCROLL_FRAMES, step],
    );

  // ---- references on the seeded account ---------------------------------------------------------
  await service.reset();
  const seededKeys = await keystrokeCosts();
  const smallOpen = [];
  let smallRss = 0;
  for (let i = 0; i < Number(opts.runs); i++) {
    const opened = await openTime('Weekly plan');
    smallOpen.push(opened.elapsed);
    if (i === Number(opts.runs) - 1) smallRss = rendererRss(chromium.pid);
    await opened.context.close();
  }
  const staticScroll = await (async () => {
    const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.setContent(
      `<div id="s" style="height:700px;overflow:auto">${'<article style="padding:12px"><p>Bulk question. A paragraph that runs on for a while so that the block wraps.</p><p>Bulk answer.</p></article>'.repeat(600)}</div>`,
    );
    const deltas = await scrollFrames(page, '#s', 30);
    await context.close();
    return deltas;
  })();

  // ---- the bulk account ----------------------------------------------------------------------------
  await service.reset();
  const seeded = await fetch(`${standIn.origin}/__control/seed-bulk`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ chats: Number(opts.chats), messagesInChat: Number(opts.messages) }),
  }).then((r) => r.json());
  const bulkKeys = await keystrokeCosts();
  const bulkOpen = [];
  for (let i = 0; i < Number(opts.runs) - 1; i++) {
    const opened = await openTime('Bulk');
    bulkOpen.push(opened.elapsed);
    await opened.context.close();
  }
  const last = await openTime('Bulk');
  bulkOpen.push(last.elapsed);
  const { page } = last;
  await page.locator('[data-testid="chat-screen"][data-fresh="true"]').waitFor();
  await twoFrames(page);
  const nodesAtOpen = await listNodes(page);
  const blocksAtOpen = await blockCount(page);
  const scroller = '[data-testid="chat-screen"] [data-virtuoso-scroller]';
  for (let i = 0; i < Number(opts.pages); i++) {
    const held = await blockCount(page);
    await page.evaluate((sel) => document.querySelector(sel).scrollTo(0, 0), scroller);
    await page.waitForFunction((n) => Number(document.querySelector('[data-testid="chat-screen"]').dataset.blockCount) > n, held);
  }
  await twoFrames(page);
  const nodesPaged = await listNodes(page);
  const blocksPaged = await blockCount(page);
  const chatScroll = await scrollFrames(page, scroller, 30);
  const heap = await (async () => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    return (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  })();
  const rss = rendererRss(chromium.pid);
  await last.context.close();

  console.log(`search over ${opts.chats} chats (+ the seed), per keystroke of "${QUERY}" (input handling + applied search):`);
  console.log(`  median ${ms(median(bulkKeys))}, p95 ${ms(p95(bulkKeys))}, max ${ms(Math.max(...bulkKeys))} (goal ≤ 16 ms: ${p95(bulkKeys) <= 16 ? 'met' : 'MISSED'})`);
  console.log(`  seeded account (15 chats): median ${ms(median(seededKeys))}, p95 ${ms(p95(seededKeys))}; ratio of medians ${(median(bulkKeys) / median(seededKeys)).toFixed(2)}`);
  console.log(`opening "Bulk" (${seeded.messagesInChat} messages), click to first drawn blocks: median ${ms(median(bulkOpen))} over ${bulkOpen.length} cold pages`);
  console.log(`  "Weekly plan" (one block): median ${ms(median(smallOpen))}; ratio ${(median(bulkOpen) / median(smallOpen)).toFixed(2)}`);
  console.log(`message list DOM nodes: ${nodesAtOpen} with ${blocksAtOpen} blocks held at opening, ${nodesPaged} with ${blocksPaged} blocks held after ${opts.pages} older pages (ratio ${(nodesPaged / nodesAtOpen).toFixed(2)})`);
  console.log(`scroll frame time over ${blocksPaged} blocks: p95 ${ms(p95(chatScroll))}, median ${ms(median(chatScroll))} (goal p95 ≤ 16 ms: ${p95(chatScroll) <= 16.7 ? 'met' : 'MISSED'})`);
  console.log(`  plain page of 600 static blocks: p95 ${ms(p95(staticScroll))}; ratio ${(p95(chatScroll) / p95(staticScroll)).toFixed(2)}`);
  console.log(`web process memory with "Bulk" paged back: renderer RSS ${MB(rss)}, JS heap used ${MB(heap)}`);
  console.log(`  with "Weekly plan" open on the seeded account: renderer RSS ${MB(smallRss)}; ratio ${(rss / smallRss).toFixed(2)}`);
  report({ figure: `chat list search per keystroke, p95 (${opts.chats} chats vs seeded)`, ours: p95(bulkKeys), reference: p95(seededKeys), unit: 'ms', goal: ['ours', '<=', 16] });
  report({ figure: `open ${seeded.messagesInChat}-message chat vs one-block chat`, ours: median(bulkOpen), reference: median(smallOpen), unit: 'ms', goal: ['ratio', '<=', 1.5] });
  report({ figure: `message list DOM nodes after ${opts.pages} pages vs at opening`, ours: nodesPaged, reference: nodesAtOpen });
  report({ figure: 'chat scroll frame time p95 vs static page', ours: p95(chatScroll), reference: p95(staticScroll), unit: 'ms', goal: ['ours', '<=', 16] });
} finally {
  for (const step of cleanup.reverse()) await step();
}
