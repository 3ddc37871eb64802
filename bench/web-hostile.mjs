#!/usr/bin/env node
// The worst main-thread stall while one message of the renderer's hostile table arrives in a page
// of messages, in headless Chromium, against a plain paragraph of the same length shown the same
// way (goal: at most 50 ms per case, up to 100 kB). The stall is the longest gap of a timer loop
// that runs from the message's arrival until it is drawn (formatted, or shown as text past the
// formatting budget), while the page scrolls the list each frame.
//   node bench/web-hostile.mjs [--runs 3] [--smoke]
// Needs spa/ installed (scripts/setup.sh --tests) and Debian's chromium.
import { parseArgs } from 'node:util';
import { launchBrowser } from '../spa/e2e/lib/browser.mjs';
import { serveFixturePage } from '../spa/e2e/lib/fixture-pages.mjs';

const { values: opts } = parseArgs({ options: { runs: { type: 'string', default: '3' }, smoke: { type: 'boolean', default: false } } });
const runs = opts.smoke ? 1 : Number(opts.runs);
const scale = opts.smoke ? 0.05 : 1;
const GOAL_MS = 50;

// The four texts that froze the page (sent by another member into an open chat), at their sizes.
const CASES = [
  { name: "'>' x5000 + ' deep'", text: '>'.repeat(Math.round(5000 * scale)) + ' deep' },
  { name: "'- ' x3000 + 'x'", text: '- '.repeat(Math.round(3000 * scale)) + 'x' },
  { name: "'[' x20000 + ']' x20000", text: '['.repeat(Math.round(20_000 * scale)) + ']'.repeat(Math.round(20_000 * scale)) },
  { name: "'*a' x50000", text: '*a'.repeat(Math.round(50_000 * scale)) },
];

/** Ordinary words of the same length as `text`: a paragraph with nothing to format. */
function plainOfLength(text) {
  return 'lorem ipsum dolor sit amet '.repeat(Math.ceil(text.length / 27)).slice(0, text.length);
}

/** Shows `text` and yields the longest main-thread gap until it is drawn. */
async function worstStall(page, text) {
  return page.evaluate(async (text) => {
    const main = document.scrollingElement;
    let last = performance.now();
    let worst = 0;
    let running = true;
    const tick = () => {
      const now = performance.now();
      worst = Math.max(worst, now - last);
      last = now;
      if (running) setTimeout(tick, 0);
    };
    const scroll = () => {
      main.scrollTop = main.scrollTop > 0 ? 0 : 400;
      if (running) requestAnimationFrame(scroll);
    };
    setTimeout(tick, 0);
    requestAnimationFrame(scroll);
    window.__showMessage(text);
    const drawn = () => {
      const box = document.querySelector('[data-testid="message-under-test"]');
      return box !== null && box.querySelector('[aria-busy="true"]') === null && box.querySelector('.message-text__plain') === null && box.textContent.length > 0;
    };
    const started = performance.now();
    while (!drawn() && performance.now() - started < 60_000) await new Promise((r) => setTimeout(r, 10));
    // A little longer: the browser's layout and paint of what was drawn count too.
    await new Promise((r) => setTimeout(r, 200));
    running = false;
    return { worst, drawnAfter: performance.now() - started - 200, asText: document.querySelector('[data-testid="message-text-only"]') !== null };
  }, text);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const fixture = await serveFixturePage('message-text');
const running = await launchBrowser();
try {
  const context = await running.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(`${fixture.url}?show=one`);
  await page.waitForFunction(() => typeof window.__showMessage === 'function' && document.querySelectorAll('.message-text__plain').length === 0);
  // Warm-up: the renderer's code and the worker are loaded before anything is timed.
  await worstStall(page, plainOfLength('x'.repeat(5000)));
  await worstStall(page, 'warm **up**');

  console.log(`worst main-thread stall while one message arrives (median of ${runs}; timer loop, list scrolling)`);
  console.log('case                         size     hostile ms  plain ms  ratio   drawn as   goal ≤ 50 ms');
  let met = 0;
  for (const { name, text: first } of CASES) {
    let text = first;
    const hostile = [];
    const plain = [];
    let asText = false;
    let drawnAfter = 0;
    for (let i = 0; i < runs; i++) {
      const h = await worstStall(page, text);
      hostile.push(h.worst);
      asText = h.asText;
      drawnAfter = h.drawnAfter;
      plain.push((await worstStall(page, plainOfLength(text))).worst);
      // Each run a new text: nothing is taken from the renderer's cache of formatted texts.
      text += ' ';
    }
    const h = median(hostile);
    const p = median(plain);
    if (h <= GOAL_MS) met += 1;
    console.log(
      `${name.padEnd(28)} ${`${(text.length / 1000).toFixed(1)} kB`.padStart(8)} ${h.toFixed(1).padStart(11)} ${p.toFixed(1).padStart(9)} ${(h / p).toFixed(2).padStart(6)}   ${(asText ? `text@${(drawnAfter / 1000).toFixed(1)}s` : 'formatted').padEnd(10)} ${h <= GOAL_MS ? 'met' : 'NOT met'}`,
    );
  }
  console.log(`${met} of ${CASES.length} cases within ${GOAL_MS} ms`);
  await context.close();
} finally {
  await running.close();
  await fixture.stop();
}
