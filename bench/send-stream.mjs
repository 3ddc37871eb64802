#!/usr/bin/env node
// Per-piece cost of following an answer stream in Chromium: the client's own path (stream reader,
// event reading, the open-chat store updated for every piece) against a minimal fetch reader of
// the same kind of stream, both fed by the stand-in as fast as it can write (Echo, no pause
// between words). Prints the medians of N runs of each and their ratio (goal: at most 1.05 in
// wall time).
//   node bench/send-stream.mjs [--runs 5] [--words 1500]
// Needs spa/ and tools/stand-in-service/ installed (scripts/setup.sh) and Debian's chromium.
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';
import { launchBrowser } from '../spa/e2e/lib/browser.mjs';
import { serveFixturePage } from '../spa/e2e/lib/fixture-pages.mjs';
import { startStandIn } from '../spa/e2e/lib/stand-in.mjs';

const { values: opts } = parseArgs({ options: { runs: { type: 'string', default: '5' }, words: { type: 'string', default: '1500' } } });
const runs = Number(opts.runs);
const words = Number(opts.words);

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

async function json(response) {
  const body = await response.json();
  if (!response.ok) throw new Error(`${response.url}: ${response.status} ${JSON.stringify(body)}`);
  return body;
}

async function signIn(origin) {
  const form = new URLSearchParams({ grant_type: 'password', client_id: 'quorble-api', username: 'ada@quorble.test', password: 'quorble-demo', scope: 'openid' });
  const answer = await json(await fetch(`${origin}/auth/realms/quorble/protocol/openid-connect/token`, { method: 'POST', body: form }));
  return answer.access_token;
}

const cleanup = [];
try {
  const service = await startStandIn();
  cleanup.push(() => service.stop());
  const page = await serveFixturePage('send-bench');
  cleanup.push(() => page.stop());
  const chromium = await launchBrowser();
  cleanup.push(() => chromium.close());
  const context = await chromium.browser.newContext();
  const tab = await context.newPage();
  await tab.goto(page.url);
  await tab.waitForFunction(() => document.title === 'ready');

  const token = await signIn(service.origin);
  const auth = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
  const chats = (await json(await fetch(`${service.origin}/app/api/v1/chat/groups`, { headers: auth }))).data;
  const drills = chats.find((c) => c.name === 'Fault drills');
  const chat = (await json(await fetch(`${service.origin}/app/api/v1/chat/group/${drills.id}?limit=1`, { headers: auth }))).data;
  const echo = chat.assistants.find((a) => a.name === 'Echo');
  const text = Array.from({ length: words }, (_, i) => `word${i}`).join(' ');

  /** One answer of `words` pieces, held until `reader` is attached to its stream. */
  async function measure(reader) {
    await json(await fetch(`${service.origin}/__control/generation`, { method: 'POST', headers: auth, body: JSON.stringify({ wordMs: 0, paused: true }) }));
    const sent = (await json(await fetch(`${service.origin}/app/api/v1/chat/group/send/${drills.id}`, {
      method: 'POST',
      headers: auth,
      body: JSON.stringify({ message: text, assistant_ids: [echo.id], use_streaming: true }),
    }))).data;
    const hash = sent[0].message_hash;
    const result = tab.evaluate(({ reader, origin, token, hash, sent }) => window.bench[reader](origin, token, hash, sent), { reader, origin: service.origin, token, hash, sent });
    // Give the page a moment to attach its reader before the words flow.
    await new Promise((r) => setTimeout(r, 300));
    await json(await fetch(`${service.origin}/__control/generation`, { method: 'POST', headers: auth, body: JSON.stringify({ paused: false }) }));
    return result;
  }

  await measure('minimal');
  await measure('client');
  const client = [];
  const minimal = [];
  for (let i = 0; i < runs; i++) {
    minimal.push(await measure('minimal'));
    client.push(await measure('client'));
  }
  const c = median(client.map((r) => r.ms));
  const m = median(minimal.map((r) => r.ms));
  const ch = median(client.map((r) => r.handlingMs / Math.max(1, r.pieces)));
  const mh = median(minimal.map((r) => r.handlingMs / Math.max(1, r.pieces)));
  console.log(`answer stream of ${words} pieces, median of ${runs} (pieces seen: client ${client[0].pieces}, minimal ${minimal[0].pieces})`);
  console.log(`  whole stream: client ${c.toFixed(1)} ms, minimal reader ${m.toFixed(1)} ms, ratio ${(c / m).toFixed(3)} (goal <= 1.05)`);
  console.log(`  handling per piece: client ${(ch * 1000).toFixed(1)} µs, minimal reader ${(mh * 1000).toFixed(1)} µs`);
  report({ figure: 'answer stream, whole stream vs minimal reader', ours: c, reference: m, unit: 'ms', goal: ['ratio', '<=', 1.05] });
  report({ figure: 'answer stream, handling per piece vs minimal reader', ours: ch * 1000, reference: mh * 1000, unit: 'µs', goal: ['ratio', '<=', 2.0] });
} finally {
  for (const step of cleanup.reverse()) await step();
}
