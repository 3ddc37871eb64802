#!/usr/bin/env node
// Local generation in the client, without the window: a real answer streamed by the llama-server
// stand-in (tools/llama-server, real inference on the small test model) is recorded once, then
//  - replayed from a loopback server to the client's own `generate` (spa/host/local-llm) and to a
//    minimal fetch reader: the client's cost per token and its ratio to the minimal reader;
//  - the same against the live server, where inference dominates;
//  - fed to the line parser (spa/lib/utf8-lines) from memory: events per second (goal 100,000/s).
//   node bench/local-generation.mjs [--model PATH] [--tokens 512] [--runs 15] [--parser-events 400000]
// Needs `npm ci` in tools/llama-server and tools/stand-in-service (its esbuild bundles the client
// modules; the i18n module is replaced by a stub that answers the key).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';

const root = resolve(import.meta.dirname, '..');
const { values: opts } = parseArgs({
  options: {
    model: { type: 'string', default: resolve(root, 'tests/fixtures/models/stories260K.gguf') },
    tokens: { type: 'string', default: '512' },
    runs: { type: 'string', default: '15' },
    'parser-events': { type: 'string', default: '400000' },
  },
});
const MAX_TOKENS = Number(opts.tokens);
const RUNS = Number(opts.runs);
const PARSER_EVENTS = Number(opts['parser-events']);
const GOAL_EVENTS_PER_SEC = 100_000;
const MODEL_ID = 'bench-model';
const MESSAGES = [{ role: 'user', content: 'Tell me a story about a cat.' }];

const work = mkdtempSync(join(tmpdir(), 'quorble-bench-llm-'));
const stops = [];
async function finish() {
  for (const stop of stops.reverse()) await stop().catch(() => undefined);
  rmSync(work, { recursive: true, force: true });
}
process.once('SIGINT', () => finish().then(() => process.exit(130)));

async function bundleClient() {
  const require = createRequire(join(root, 'tools/stand-in-service/package.json'));
  const esbuild = require('esbuild');
  const stubI18n = {
    name: 'i18n-stub',
    setup(build) {
      build.onResolve({ filter: /(^|\/)i18n$/ }, (args) => ({ path: args.path, namespace: 'i18n-stub' }));
      build.onLoad({ filter: /.*/, namespace: 'i18n-stub' }, () => ({
        contents: 'export const t = (key) => key; export const i18n = {};',
        loader: 'js',
      }));
    },
  };
  const out = await esbuild.build({
    stdin: {
      contents: `export { createDesktopLocalLlm } from './host/local-llm';\nexport { readUtf8Lines } from './lib/utf8-lines';`,
      resolveDir: join(root, 'spa'),
      loader: 'ts',
    },
    bundle: true,
    format: 'esm',
    platform: 'node',
    write: false,
    logLevel: 'warning',
    define: { 'import.meta.env': '{}' },
    plugins: [stubI18n],
  });
  const file = join(work, 'client.mjs');
  writeFileSync(file, out.outputFiles[0].text);
  return import(pathToFileURL(file));
}

async function freePort() {
  const server = createNetServer();
  await new Promise((ok, fail) => server.listen(0, '127.0.0.1', ok).once('error', fail));
  const { port } = server.address();
  await new Promise((ok) => server.close(ok));
  return port;
}

async function startLlamaServer() {
  const port = await freePort();
  const child = spawn(
    process.execPath,
    [join(root, 'tools/llama-server/server.mjs'), '--model', opts.model, '--port', String(port), '--host', '127.0.0.1'],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr = (stderr + chunk).slice(-4_000)));
  const exited = new Promise((ok) => child.once('exit', ok));
  stops.push(async () => {
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 3_000);
    await exited;
    clearTimeout(timer);
  });
  const deadline = Date.now() + 120_000;
  for (;;) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/health`)).ok) return port;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null || Date.now() > deadline) throw new Error(`llama-server did not start: ${stderr}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

function completionRequest(port) {
  return fetch(`http://127.0.0.1:${port}/v1/chat/completions`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ model: MODEL_ID, messages: MESSAGES, stream: true, temperature: 0.7, max_tokens: MAX_TOKENS }),
  });
}

/** The raw bytes of one streamed answer, in the chunks they arrived in. */
async function record(port) {
  const response = await completionRequest(port);
  const chunks = [];
  for await (const chunk of response.body) chunks.push(Buffer.from(chunk));
  return chunks;
}

/** Serves the recorded stream as the model server would, every chunk written as it was received. */
async function startReplay(chunks) {
  const server = createServer((request, response) => {
    if (request.url === '/health') return response.writeHead(200, { 'content-type': 'application/json' }).end('{"status":"ok"}');
    request.resume();
    request.once('end', () => {
      response.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
      for (const chunk of chunks) response.write(chunk);
      response.end();
    });
  });
  await new Promise((ok, fail) => server.listen(0, '127.0.0.1', ok).once('error', fail));
  stops.push(() => new Promise((ok) => { server.closeAllConnections(); server.close(() => ok()); }));
  return server.address().port;
}

/** Tokens through the minimal reader: fetch, split lines, parse each event, count its text. */
async function minimalReader(port) {
  const response = await completionRequest(port);
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  let tokens = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return tokens;
    buffer += decoder.decode(value, { stream: true });
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (!line.startsWith('data: ') || line === 'data: [DONE]') continue;
      if (JSON.parse(line.slice(6)).choices?.[0]?.delta?.content) tokens += 1;
    }
  }
}

/** Tokens reaching the client's `generate` callback. */
function clientReader(client) {
  return async () => {
    let tokens = 0;
    await client.generate(MODEL_ID, MESSAGES, () => (tokens += 1), { nPredict: MAX_TOKENS });
    return tokens;
  };
}

async function timed(run) {
  const started = process.hrtime.bigint();
  const tokens = await run();
  return { tokens, ns: Number(process.hrtime.bigint() - started) };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Alternates the two readers, `runs` each after a warm-up; the median time per token of each. */
async function compare(label, minimal, client, runs) {
  await minimal();
  await client();
  const perToken = { minimal: [], client: [] };
  let tokens = { minimal: 0, client: 0 };
  for (let i = 0; i < runs; i += 1) {
    for (const [name, run] of [['minimal', minimal], ['client', client]]) {
      const result = await timed(run);
      if (result.tokens === 0) throw new Error(`${label}: the ${name} reader saw no tokens`);
      perToken[name].push(result.ns / result.tokens);
      tokens[name] = result.tokens;
    }
  }
  const m = median(perToken.minimal);
  const c = median(perToken.client);
  console.log(`${label}:`);
  console.log(`  minimal fetch reader   ${(m / 1000).toFixed(2).padStart(8)} µs/token  (${tokens.minimal} tokens a run)`);
  console.log(`  client generate()      ${(c / 1000).toFixed(2).padStart(8)} µs/token  (${tokens.client} tokens a run)`);
  console.log(`  client overhead        ${((c - m) / 1000).toFixed(2).padStart(8)} µs/token, ratio ${(c / m).toFixed(2)}`);
  report({ figure: `local generate() per token, ${label.split(' (')[0]}, vs minimal reader`, ours: c / 1000, reference: m / 1000, unit: 'µs' });
}

function streamOf(chunks, repeat) {
  let i = 0;
  const total = chunks.length * repeat;
  return new ReadableStream({
    pull(controller) {
      if (i === total) return controller.close();
      controller.enqueue(chunks[i % chunks.length]);
      i += 1;
    },
  });
}

async function parserRate(readUtf8Lines, label, chunks, eventsPerPass) {
  const repeat = Math.ceil(PARSER_EVENTS / eventsPerPass);
  const rates = [];
  for (let run = 0; run < 5; run += 1) {
    let events = 0;
    const started = process.hrtime.bigint();
    await readUtf8Lines(streamOf(chunks, repeat), (line) => {
      if (line.startsWith('data:')) events += 1;
    });
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    rates.push(events / seconds);
  }
  const rate = median(rates);
  const verdict = rate >= GOAL_EVENTS_PER_SEC ? 'meets' : 'MISSES';
  console.log(`  ${label.padEnd(34)} ${Math.round(rate).toLocaleString('en-US').padStart(12)} events/s (${verdict} the goal of ${GOAL_EVENTS_PER_SEC.toLocaleString('en-US')}/s)`);
  report({ figure: `line parser, ${label}`, ours: rate, unit: 'events/s', goal: ['ours', '>=', GOAL_EVENTS_PER_SEC] });
}

try {
  const { createDesktopLocalLlm, readUtf8Lines } = await bundleClient();
  const llamaPort = await startLlamaServer();
  const recorded = await record(llamaPort);
  const bytes = Buffer.concat(recorded);
  const text = bytes.toString('utf8');
  const events = text.split('\n').filter((line) => line.startsWith('data: ')).length;
  console.log(`recorded stream: ${bytes.length} bytes, ${events} events, ${recorded.length} chunks (max_tokens ${MAX_TOKENS})`);

  const clientFor = (port) => {
    const bridge = {
      invoke: async (name) => (name === 'llm_start' ? { port } : { running: true, port, model_id: MODEL_ID }),
      listen: async () => () => undefined,
    };
    return createDesktopLocalLlm({
      getBridge: () => bridge,
      findModel: () => ({ id: MODEL_ID, fileName: 'bench.gguf', contextLimit: 4096 }),
    });
  };

  const replayPort = await startReplay(recorded);
  await compare('replayed stream (loopback HTTP, no inference)', () => minimalReader(replayPort), clientReader(clientFor(replayPort)), RUNS);
  await compare('live llama-server (inference included)', () => minimalReader(llamaPort), clientReader(clientFor(llamaPort)), Math.max(3, Math.floor(RUNS / 3)));

  console.log(`line parser (readUtf8Lines), ${PARSER_EVENTS.toLocaleString('en-US')}+ events from memory:`);
  await parserRate(readUtf8Lines, 'in the recorded chunks', recorded, events);
  const perLine = text.split(/(?<=\n)/).map((piece) => Buffer.from(piece));
  await parserRate(readUtf8Lines, 'one chunk per line', perLine, events);
  const big = [];
  for (let i = 0; i < bytes.length; i += 65_536) big.push(bytes.subarray(i, i + 65_536));
  await parserRate(readUtf8Lines, 'in 64 KiB chunks', big, events);
} finally {
  await finish();
}
