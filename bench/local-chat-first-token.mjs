#!/usr/bin/env node
// Time from "Send" in the local chat to the first token on screen, with the
// model already loaded, against a direct streamed request to the same server
// from the same page, in one run of the real program under Xvfb.
//   node bench/local-chat-first-token.mjs [--runs 5]
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';

import { startDisplay } from '../tests/e2e/lib/display.mjs';
import { Page, placeModel } from '../tests/e2e/lib/local-ai.mjs';
import { Cleanup, waitFor } from '../tests/e2e/lib/processes.mjs';
import { launchQuorble, privateDirs } from '../tests/e2e/lib/quorble.mjs';

const { values: opts } = parseArgs({ options: { runs: { type: 'string', default: '5' } } });
const runs = Number(opts.runs);
const MODEL = { id: 'llama-3.1-8b', fileName: 'llama-3.1-8b-instruct-q4_k_m.gguf', sizeBytes: 4920739232 };
const ANSWER_TIMEOUT_MS = 180_000;
const PROMPT = 'Tell me a story about a cat.';

// Notes when "Send" is pressed, when the page asks the server for the answer, when the answer's
// first piece arrives and when the answer being written first shows text: the client's own cost is
// the time before the request and the time from the request to the text on screen less what the
// direct request needs.
const ARM_PROBE = `
  const probe = { sent: null, requested: null, responded: null, first: null };
  window.__firstToken = probe;
  if (!window.__fetchProbe) {
    window.__fetchProbe = true;
    const original = window.fetch;
    window.fetch = function (input, init) {
      const probe = window.__firstToken;
      const result = original.call(this, input, init);
      if (probe && probe.sent !== null && probe.requested === null && String(input).endsWith('/v1/chat/completions')) {
        probe.requested = performance.now();
        // The server sends the headers with the answer's first piece.
        result.then(() => { probe.responded ??= performance.now(); }, () => undefined);
      }
      return result;
    };
  }
  const send = document.querySelector('[data-testid="local-chat-send"]');
  send.addEventListener('click', () => { probe.sent = performance.now(); }, { capture: true, once: true });
  const observer = new MutationObserver(() => {
    const node = document.querySelector('[data-testid="local-chat-streaming"] .lc-turn__text');
    if (probe.sent !== null && probe.first === null && node && node.textContent.trim() !== '') {
      probe.first = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });`;

// The same kind of request straight to the server, read by a minimal reader.
const DIRECT = `
  const [port, prompt, done] = arguments;
  const started = performance.now();
  fetch('http://127.0.0.1:' + port + '/v1/chat/completions', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ model: 'local', messages: [{ role: 'user', content: prompt }], stream: true,
                           temperature: 0.7, max_tokens: 256 }),
  }).then(async (response) => {
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let buffered = '';
    let first = null;
    for (;;) {
      const { value, done: ended } = await reader.read();
      if (ended) break;
      buffered += decoder.decode(value, { stream: true });
      if (first === null && /"content":"[^"]/.test(buffered)) first = performance.now();
    }
    done(first === null ? null : first - started);
  }, () => done(null));`;

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const cleanup = new Cleanup();
try {
  const display = await startDisplay(cleanup);
  const dirs = await privateDirs(cleanup);
  await placeModel(dirs, MODEL.fileName, MODEL.sizeBytes);
  const quorble = await launchQuorble(display, cleanup, { dirs });
  cleanup.add(() => quorble.invoke('llm_stop').catch(() => undefined));
  const page = new Page(quorble);
  await quorble.open(`quorble://app/local-chat/${MODEL.id}`);

  const turns = () => quorble.execute(`return document.querySelectorAll('[data-testid="local-chat-turn"]').length;`);
  const exchange = async (expectTurns) => {
    await page.type('[data-testid="local-chat-input"]', PROMPT);
    await page.click('[data-testid="local-chat-send"]');
    await waitFor('the answer', async () => {
      const streaming = await page.exists('[data-testid="local-chat-streaming"]');
      return !streaming && (await turns()) === expectTurns ? true : undefined;
    }, { timeoutMs: ANSWER_TIMEOUT_MS, intervalMs: 100 });
  };

  // Opening the chat loads its model; "Send" waits for that.
  await waitFor('the model loaded', () => page.exists('[data-testid="loaded-model-eject"]'), { timeoutMs: ANSWER_TIMEOUT_MS });
  await exchange(2);
  const viaChat = [];
  const beforeRequest = [];
  const afterResponse = [];
  const direct = [];
  for (let i = 0; i < runs; i += 1) {
    // Clearing asks first.
    await page.click('[data-testid="local-chat-clear"]').catch(() => undefined);
    await page.click('[data-testid="local-chat-clear-dialog-confirm"]').catch(() => undefined);
    await waitFor('an empty chat', async () => ((await turns()) === 0 ? true : undefined));
    await quorble.execute(ARM_PROBE);
    await exchange(2);
    const probe = await quorble.execute('return window.__firstToken;');
    if (probe.sent !== null && probe.first !== null) viaChat.push(probe.first - probe.sent);
    if (probe.sent !== null && probe.requested !== null) beforeRequest.push(probe.requested - probe.sent);
    if (probe.responded !== null && probe.first !== null) afterResponse.push(probe.first - probe.responded);
    const status = await quorble.invoke('llm_status');
    const ms = await quorble.executeAsync(DIRECT, [status.value.port, PROMPT]);
    if (ms !== null) direct.push(ms);
  }
  const chat = median(viaChat);
  const raw = median(direct);
  console.log(`send to first token, model loaded, median of ${viaChat.length} / ${direct.length} runs:`);
  console.log(`  local chat screen   ${chat.toFixed(1)} ms  (${median(beforeRequest).toFixed(1)} ms of it before the request leaves, `
    + `${median(afterResponse).toFixed(1)} ms from the first piece's arrival to the text on screen)`);
  console.log(`  direct request      ${raw.toFixed(1)} ms`);
  console.log(`  ratio               ${(chat / raw).toFixed(2)}`);
  report({ figure: 'local chat: send to first token vs direct request', ours: chat, reference: raw, unit: 'ms', goal: ['ratio', '<=', 2.0] });
} finally {
  await cleanup.run();
}
