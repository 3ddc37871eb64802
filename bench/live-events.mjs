#!/usr/bin/env node
// The global event stream in headless Chromium against the stand-in service:
//  1. a flood of 10,000 notification events delivered at once (the stream resumes after a cut):
//     events applied per second by the client, and the long tasks on the page's main thread while
//     they arrive; against the same events only read and parsed by a bare fetch in the same page;
//  2. time from a dropped stream to events flowing again, median of N cuts; against a fresh
//     connection's time to its first event.
//   node bench/live-events.mjs [--events 10000] [--cuts 5]
// Needs spa/ and tools/stand-in-service/ installed (scripts/setup.sh).
import { rmSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';
import { launchBrowser } from '../spa/e2e/lib/browser.mjs';
import { buildClient } from '../spa/e2e/lib/build.mjs';
import { freePort } from '../spa/e2e/lib/processes.mjs';
import { startStandIn } from '../spa/e2e/lib/stand-in.mjs';

const { values: opts } = parseArgs({ options: { events: { type: 'string', default: '10000' }, cuts: { type: 'string', default: '5' } } });
const FLOOD = Number(opts.events);
const CUTS = Number(opts.cuts);
const ADA = 'ada@quorble.test';

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

// Runs in the page before its scripts: the desktop host's marker (so the title carries the unread
// count), a record of every title change, and the main thread's long tasks.
const PROBE = () => {
  window.__QUORBLE_INTERNALS__ = {};
  window.__titles = [];
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push({ at: entry.startTime, ms: entry.duration });
  }).observe({ type: 'longtask', buffered: true });
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => window.__titles.push({ at: performance.now(), title: document.title })).observe(document.querySelector('title'), {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
};

const cleanup = [];
try {
  const port = await freePort();
  const clientDir = await buildClient(`http://127.0.0.1:${port}`);
  cleanup.push(() => rmSync(clientDir, { recursive: true, force: true }));
  const standIn = await startStandIn({ port, clientDir });
  cleanup.push(() => standIn.stop());
  const origin = standIn.origin;
  const control = async (method, path, body) => {
    const response = await fetch(`${origin}/__control${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    if (!response.ok) throw new Error(`${path}: ${response.status}`);
    return response.json();
  };
  const openStreams = async () => (await control('GET', '/global-stream')).open;
  const lastLoggedId = async () => Math.max(0, ...(await control('GET', `/global-events?to=${encodeURIComponent(ADA)}`)).events.map((e) => e.id));
  let nextId = 1_000_000;
  const notification = () => ({
    type: 'notification',
    data: { id: nextId++, type: 'mention_in_chat', is_read: false, created_at: new Date().toISOString(), data: { from_user: 'bench', chat_uuid: 'bench' } },
  });

  const chromium = await launchBrowser();
  cleanup.push(() => chromium.close());
  const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(PROBE);
  const page = await context.newPage();
  await page.goto(`${origin}/login`);
  await page.getByLabel('Email').fill(ADA);
  await page.getByLabel('Password', { exact: true }).fill('quorble-demo');
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.locator('[data-testid="shell-wide"]').waitFor();
  // A screen without the notification list: the flood is measured through the stores and badges.
  await page.goto(`${origin}/profile`);
  await page.waitForFunction(() => /^\(\d+\) /.test(document.title), undefined, { timeout: 30_000 });
  while ((await openStreams()) === 0) await new Promise((wake) => setTimeout(wake, 50));
  let unread = Number(/^\((\d+)\)/.exec(await page.title())[1]);
  // A stream resumes only after an event with an id: give the page one before cutting it.
  await control('POST', '/global-event', { to: ADA, event: notification() });
  unread += 1;
  await page.waitForFunction((title) => document.title === title, `(${unread}) Quorble`);

  // ---- 1. the flood ------------------------------------------------------------------------
  // Keep the page off the service while the events are logged, then let it resume: they arrive at once.
  await page.route(/\/sse-global\b/, (route) => route.abort());
  await control('POST', '/global-stream/drop', {});
  const before = await lastLoggedId();
  for (let sent = 0; sent < FLOOD; sent += 100) {
    await Promise.all(Array.from({ length: Math.min(100, FLOOD - sent) }, () => control('POST', '/global-event', { to: ADA, event: notification() })));
  }
  unread += FLOOD;
  const target = `(${unread}) Quorble`;
  const mark = await page.evaluate(() => performance.now());
  // The flood starts when the resumed stream's answer starts (epoch ms, from the browser's timing).
  const resumed = page.waitForResponse((r) => /\/sse-global\b/.test(r.url()) && r.status() === 200, { timeout: 30_000 });
  await page.unroute(/\/sse-global\b/);
  const timing = (await resumed).request().timing();
  const floodStart = timing.startTime + timing.responseStart;
  try {
    await page.waitForFunction((title) => document.title === title, target, { timeout: 60_000, polling: 100 });
  } catch (error) {
    console.error('title', await page.title(), 'wanted', target, 'open', await openStreams());
    throw error;
  }
  const flood = await page.evaluate(({ mark, target, floodStart }) => {
    const changes = window.__titles.filter((c) => c.at > mark);
    const first = floodStart - performance.timeOrigin;
    const last = changes.find((c) => c.title === target).at;
    const longTasks = window.__longTasks.filter((t) => t.at + t.ms >= first && t.at <= last);
    return { ms: last - first, longTasks: longTasks.length, longest: Math.max(0, ...longTasks.map((t) => t.ms)), blocked: longTasks.reduce((s, t) => s + t.ms, 0) };
  }, { mark, target, floodStart });

  // The reference: the same events read from the same resume point and parsed, nothing applied.
  const reference = await page.evaluate(async ({ url, count }) => {
    const controller = new AbortController();
    const response = await fetch(url, { headers: { Accept: 'text/event-stream', Authorization: `Bearer ${localStorage.getItem('kc_access_token')}` }, signal: controller.signal });
    const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
    let buffer = '';
    let seen = 0;
    const first = performance.now();
    while (seen < count) {
      const { value, done } = await reader.read();
      if (done) break;
      buffer += value;
      const blocks = buffer.split('\n\n');
      buffer = blocks.pop();
      for (const block of blocks) {
        const data = block.split('\n').filter((line) => line.startsWith('data:')).map((line) => line.slice(5)).join('\n');
        if (!data) continue;
        const event = JSON.parse(data);
        if (event.type === 'notification') seen += 1;
      }
    }
    const ms = performance.now() - first;
    controller.abort();
    return { ms, seen };
  }, { url: `${origin}/app/sse-global?timeout=600&conn=bench&last_event_id=${before}`, count: FLOOD });

  const rate = (FLOOD / flood.ms) * 1000;
  const refRate = (reference.seen / reference.ms) * 1000;
  console.log(`flood of ${FLOOD} events: applied ${flood.ms.toFixed(0)} ms after the resumed stream's answer started, ${rate.toFixed(0)} events/s`);
  console.log(`  main thread meanwhile: ${flood.longTasks} long tasks, longest ${flood.longest.toFixed(0)} ms, ${flood.blocked.toFixed(0)} ms blocked in all`);
  console.log(`same events only read and parsed by a bare fetch (from its answer's start): ${reference.ms.toFixed(0)} ms, ${refRate.toFixed(0)} events/s`);
  console.log(`ratio (applied / read only): ${(flood.ms / reference.ms).toFixed(2)}`);
  report({ figure: `${FLOOD} global events applied vs only read and parsed`, ours: flood.ms, reference: reference.ms, unit: 'ms', goal: ['ratio', '<=', 2.0] });
  report({ figure: 'global events flood: long tasks over 50 ms', ours: flood.longTasks });

  // ---- 2. recovery after a cut ------------------------------------------------------------
  const recoveries = [];
  for (let i = 0; i < CUTS; i += 1) {
    while ((await openStreams()) === 0) await new Promise((wake) => setTimeout(wake, 50));
    const expected = `(${unread + 1}) Quorble`;
    const started = Date.now();
    await control('POST', '/global-stream/drop', {});
    await control('POST', '/global-event', { to: ADA, event: notification() });
    await page.waitForFunction((title) => document.title === title, expected, { timeout: 30_000, polling: 20 });
    recoveries.push(Date.now() - started);
    unread += 1;
  }
  const fresh = [];
  for (let i = 0; i < CUTS; i += 1) {
    const last = await lastLoggedId();
    const started = Date.now();
    const [ms] = await Promise.all([
      page.evaluate(async (url) => {
        const t0 = performance.now();
        const controller = new AbortController();
        const response = await fetch(url, { headers: { Accept: 'text/event-stream', Authorization: `Bearer ${localStorage.getItem('kc_access_token')}` }, signal: controller.signal });
        const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
        let text = '';
        while (!text.includes('"notification"')) text += (await reader.read()).value ?? '';
        controller.abort();
        return performance.now() - t0;
      }, `${origin}/app/sse-global?timeout=600&conn=bench-ref&last_event_id=${last}`),
      control('POST', '/global-event', { to: ADA, event: { type: 'notification_read', id: 1 } }).then(() =>
        control('POST', '/global-event', { to: ADA, event: notification() }),
      ),
    ]);
    fresh.push(ms ?? Date.now() - started);
    unread += 1;
  }
  const a = median(recoveries);
  const b = median(fresh);
  console.log(`dropped stream to events flowing again: median ${a.toFixed(0)} ms over ${CUTS} cuts (${recoveries.join(' ')}); the client pauses 5 s after a failed connection`);
  console.log(`fresh connection to its first event: median ${b.toFixed(1)} ms (${fresh.map((v) => v.toFixed(0)).join(' ')})`);
  console.log(`ratio: ${(a / b).toFixed(1)}`);
  report({ figure: 'dropped global stream to events again vs fresh connection', ours: a, reference: b, unit: 'ms' });
} finally {
  for (const step of cleanup.reverse()) await step();
}
