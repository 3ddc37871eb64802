#!/usr/bin/env node
// Two assistants answering in one chat at 200 words a second each, for about 30 s, in headless
// Chromium with the real chat screen: long tasks (>= 50 ms) on the main thread, the p95 of the
// time between frames (goal <= 16 ms... at 60 Hz one frame is 16.7 ms), and words on screen per
// second against words sent. Also the time from pressing Send to the first answer text on screen,
// minus the stand-in's own time from the send request to its first streamed word (goal <= 30 ms).
//   node bench/send-chat.mjs [--seconds 30] [--rate 200]
// Needs spa/ and tools/stand-in-service/ installed (scripts/setup.sh) and Debian's chromium.
import { rmSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';
import { launchBrowser } from '../spa/e2e/lib/browser.mjs';
import { buildClient } from '../spa/e2e/lib/build.mjs';
import { freePort } from '../spa/e2e/lib/processes.mjs';
import { startStandIn } from '../spa/e2e/lib/stand-in.mjs';

const { values: opts } = parseArgs({ options: { seconds: { type: 'string', default: '30' }, rate: { type: 'string', default: '200' } } });
const words = Math.round(Number(opts.seconds) * Number(opts.rate));
const wordMs = Math.max(1, Math.round(1000 / Number(opts.rate)));

async function json(response) {
  const body = await response.json();
  if (!response.ok) throw new Error(`${response.url}: ${response.status} ${JSON.stringify(body)}`);
  return body.data ?? body;
}

// Runs in the page from its start: long tasks and the time between frames.
const PROBE = () => {
  window.__bench = { longTasks: [], frames: [], recording: false };
  new PerformanceObserver((list) => {
    if (window.__bench.recording) for (const e of list.getEntries()) window.__bench.longTasks.push(e.duration);
  }).observe({ type: 'longtask', buffered: false });
  let last = 0;
  const tick = (t) => {
    if (window.__bench.recording && last) window.__bench.frames.push(t - last);
    last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
};

const percentile = (values, p) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] : 0;
};

const cleanup = [];
try {
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const clientDir = await buildClient(origin);
  cleanup.push(() => rmSync(clientDir, { recursive: true, force: true }));
  const service = await startStandIn({ port, clientDir });
  cleanup.push(() => service.stop());
  const chromium = await launchBrowser();
  cleanup.push(() => chromium.close());
  const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(PROBE);
  const page = await context.newPage();

  await page.goto(`${origin}/login`);
  await page.getByLabel('Email').fill('ada@quorble.test');
  await page.getByLabel('Password', { exact: true }).fill('quorble-demo');
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.locator('[data-testid="shell-wide"]').waitFor();
  const token = await page.evaluate(() => localStorage.getItem('kc_access_token'));
  const auth = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
  const mine = await json(await fetch(`${origin}/app/api/v1/user/assistants`, { headers: auth }));
  const pick = (name) => mine.find((a) => a.name === name).id;
  const chat = await json(await fetch(`${origin}/app/api/v1/chat/group/create`, {
    method: 'POST',
    headers: auth,
    body: JSON.stringify({ name: 'Bench', assistant_ids: [pick('Echo'), pick('Gemini Helper')] }),
  }));

  await page.goto(`${origin}/chat?id=${chat.id}`);
  await page.locator('[data-testid="composer-field"]').waitFor();
  await page.waitForFunction(() => document.querySelector('[data-testid="chat-screen"]')?.dataset.fresh === 'true');

  // First: the time to the first word on screen, against the stand-in's own time to its first word.
  await fetch(`${origin}/__control/generation`, { method: 'POST', headers: auth, body: JSON.stringify({ wordMs: 0 }) });
  const firstOnScreen = [];
  const standInFirst = [];
  for (let i = 0; i < 5; i++) {
    const word = `marker${i}x`;
    await page.locator('[data-testid="composer-field"]').fill(word);
    const onScreen = page.evaluate((w) => new Promise((resolve) => {
      const start = performance.now();
      const seen = () => [...document.querySelectorAll('[data-testid="message-answer"]')].some((a) => a.textContent.includes(w));
      new MutationObserver((_, observer) => {
        if (seen()) {
          observer.disconnect();
          resolve(performance.now() - start);
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    }), word);
    await page.locator('[data-testid="composer-send"]').click();
    firstOnScreen.push(await onScreen);
    await page.locator('[data-testid="composer-send"]').waitFor();
    // The stand-in alone: send, then read the stream to its first word.
    const t0 = performance.now();
    const sent = await json(await fetch(`${origin}/app/api/v1/chat/group/send/${chat.id}`, { method: 'POST', headers: auth, body: JSON.stringify({ message: `raw${i}`, use_streaming: true }) }));
    const stream = await fetch(`${origin}/app/sse-stream?uuid=${sent[0].message_hash}&timeout=30`, { headers: { Authorization: `Bearer ${token}` } });
    const reader = stream.body.getReader();
    let text = '';
    while (!text.includes('stream_chunk') && !text.includes('stream_complete')) text += new TextDecoder().decode((await reader.read()).value);
    standInFirst.push(performance.now() - t0);
    await reader.cancel();
  }

  // Then: two answers of `words` words each at the given rate.
  await fetch(`${origin}/__control/generation`, { method: 'POST', headers: auth, body: JSON.stringify({ wordMs }) });
  const text = Array.from({ length: words }, (_, i) => `w${i}`).join(' ');
  await page.locator('[data-testid="composer-field"]').fill(text);
  await page.evaluate(() => {
    window.__bench.recording = true;
    window.__bench.start = performance.now();
  });
  await page.locator('[data-testid="composer-send"]').click();
  await page.locator('[data-testid="composer-send"]').waitFor({ timeout: (words * wordMs) * 4 + 60_000 });
  const result = await page.evaluate(() => {
    window.__bench.recording = false;
    const blocks = document.querySelectorAll('[data-testid="message-block"]');
    const answers = [...blocks[blocks.length - 1].querySelectorAll('[data-testid="message-answer"]')];
    const shown = answers.reduce((n, a) => n + (a.textContent.match(/w\d+/g) ?? []).length, 0);
    return { ...window.__bench, seconds: (performance.now() - window.__bench.start) / 1000, shown };
  });
  const sentPerSecond = (2 * words) / (words * wordMs / 1000);
  const median = (v) => percentile(v, 50);
  console.log(`two answers of ${words} words at ${Math.round(1000 / wordMs)} words/s each, ${result.seconds.toFixed(1)} s in all`);
  console.log(`  long tasks >= 50 ms: ${result.longTasks.length} (longest ${Math.max(0, ...result.longTasks).toFixed(0)} ms)`);
  console.log(`  frame time p95: ${percentile(result.frames, 95).toFixed(1)} ms (goal <= 16 ms), median ${median(result.frames).toFixed(1)} ms`);
  console.log(`  words on screen per second: ${(result.shown / result.seconds).toFixed(0)} against ${sentPerSecond.toFixed(0)} sent (${result.shown} of ${2 * words} shown)`);
  console.log(`send to first word on screen: ${median(firstOnScreen).toFixed(1)} ms, stand-in alone ${median(standInFirst).toFixed(1)} ms, difference ${(median(firstOnScreen) - median(standInFirst)).toFixed(1)} ms (goal <= 30 ms)`);
  report({ figure: 'two answers streaming: frame time p95', ours: percentile(result.frames, 95), unit: 'ms', goal: ['ours', '<=', 16] });
  report({ figure: 'two answers streaming: long tasks over 50 ms', ours: result.longTasks.length, goal: ['ours', '<=', 0] });
  report({ figure: 'two answers streaming: words on screen/s vs sent', ours: result.shown / result.seconds, reference: sentPerSecond, unit: 'words/s', goal: ['ratio', '>=', 0.95] });
  report({ figure: 'send to first word on screen vs stand-in alone', ours: median(firstOnScreen), reference: median(standInFirst), unit: 'ms', goal: ['ratio', '<=', 1.2] });
} finally {
  for (const step of cleanup.reverse()) await step();
}
