#!/usr/bin/env node
// A llama-server compatible local model server for development and tests:
// the desktop host starts it like llama.cpp's own server, and the web client
// streams chat completions from it. Real inference, through node-llama-cpp.
import { randomUUID } from 'node:crypto';
import { createServer } from 'node:http';
import { basename } from 'node:path';
import { RequestError, parseChatRequest } from './chat.mjs';
import { UsageError, parseOptions, usage } from './options.mjs';

const MaxBodyBytes = 16 * 1024 * 1024;

let options;
try {
  options = parseOptions(process.argv.slice(2));
} catch (error) {
  if (!(error instanceof UsageError)) throw error;
  console.error(`error: ${error.message}\n\n${usage}`);
  process.exit(1);
}

// llama.cpp's server keeps running when the reader of its output has gone,
// and so does this one: ending on a closed pipe would hide a host that leaves
// its server behind.
for (const stream of [process.stdout, process.stderr]) stream.on('error', () => {});

const log = (line) => console.log(line);
const logError = (line) => console.error(line);

let engine = null;
let stopping = false;
const running = new Set();

// The web client calls from its own page origin.
const cors = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'Content-Type, Authorization',
  'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
};

function sendJson(res, status, body) {
  res.writeHead(status, { ...cors, 'Content-Type': 'application/json' });
  res.end(JSON.stringify(body));
}

function sendText(res, status, text) {
  res.writeHead(status, { ...cors, 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(`${text}\n`);
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MaxBodyBytes) {
        reject(Object.assign(new Error('request body too large'), { status: 413 }));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

async function tokenize(req, res) {
  if (!engine) return sendJson(res, 503, { error: { code: 503, message: 'Loading model', type: 'unavailable_error' } });
  let body;
  try {
    body = JSON.parse(await readBody(req));
  } catch (error) {
    return sendText(res, error.status ?? 400, error.status ? error.message : 'the request body is not valid JSON');
  }
  if (typeof body?.content !== 'string') return sendText(res, 400, '"content" must be a string');
  return sendJson(res, 200, { tokens: engine.tokenize(body.content) });
}

async function chatCompletion(req, res) {
  if (!engine) return sendText(res, 503, 'the model is still loading');
  let request;
  try {
    const text = await readBody(req);
    let body;
    try {
      body = JSON.parse(text);
    } catch {
      throw new RequestError('the request body is not valid JSON');
    }
    request = parseChatRequest(body);
  } catch (error) {
    if (error instanceof RequestError) return sendText(res, 400, error.message);
    return sendText(res, error.status ?? 500, error.message);
  }

  const id = `chatcmpl-${randomUUID()}`;
  const created = Math.floor(Date.now() / 1000);
  const model = request.model ?? basename(options.model);
  const abort = new AbortController();
  // A client that goes away stops its generation.
  res.on('close', () => { if (!res.writableFinished) abort.abort(); });
  running.add(abort);

  const chunk = (delta, finishReason, extra = {}) =>
    `data: ${JSON.stringify({
      id, object: 'chat.completion.chunk', created, model,
      choices: [{ index: 0, delta, finish_reason: finishReason }],
      ...extra,
    })}\n\n`;

  const openStream = () => {
    if (!res.headersSent) {
      res.writeHead(200, { ...cors, 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
    }
  };

  // The prompt ends right after "Assistant:", so the answer starts with the
  // space the model puts there; it is not part of the answer.
  let started = false;
  let answer = '';
  const onText = (piece) => {
    if (!started) {
      piece = piece.trimStart();
      if (!piece) return;
    }
    if (request.stream) {
      openStream();
      res.write(chunk(started ? { content: piece } : { role: 'assistant', content: piece }, null));
    }
    started = true;
    answer += piece;
  };

  const began = Date.now();
  let firstText = null;
  const onTextTimed = (piece) => {
    firstText ??= Date.now();
    onText(piece);
  };
  try {
    const result = await engine.generate(request, onTextTimed, abort.signal);
    if (result.aborted) {
      log(`request: chat completion ${id}: stopped, ${stopping ? 'the server is shutting down' : 'the client went away'}`);
      if (stopping && !res.headersSent) sendText(res, 503, 'the server is shutting down');
      else res.end();
      return;
    }
    const usage = {
      prompt_tokens: result.promptTokens,
      completion_tokens: result.completionTokens,
      total_tokens: result.promptTokens + result.completionTokens,
    };
    const seconds = (Date.now() - began) / 1000;
    log(`request: chat completion ${id}: ${usage.prompt_tokens} prompt tokens, ${usage.completion_tokens} generated `
      + `in ${seconds.toFixed(2)} s (${(usage.completion_tokens / seconds).toFixed(0)} tokens/s), ${result.finishReason}`);
    if (request.stream) {
      openStream();
      // llama.cpp's server times the answer on its last chunk: the prompt, then the writing.
      const promptMs = (firstText ?? Date.now()) - began;
      const predictedMs = Math.max(1, Date.now() - (firstText ?? Date.now()));
      const timings = {
        prompt_n: usage.prompt_tokens,
        prompt_ms: promptMs,
        prompt_per_token_ms: usage.prompt_tokens > 0 ? promptMs / usage.prompt_tokens : 0,
        prompt_per_second: promptMs > 0 ? (usage.prompt_tokens * 1000) / promptMs : 0,
        predicted_n: usage.completion_tokens,
        predicted_ms: predictedMs,
        predicted_per_token_ms: usage.completion_tokens > 0 ? predictedMs / usage.completion_tokens : 0,
        predicted_per_second: (usage.completion_tokens * 1000) / predictedMs,
      };
      res.write(chunk({}, result.finishReason, { timings }));
      res.end('data: [DONE]\n\n');
    } else {
      sendJson(res, 200, {
        id, object: 'chat.completion', created, model,
        choices: [{ index: 0, message: { role: 'assistant', content: answer }, finish_reason: result.finishReason }],
        usage,
      });
    }
  } catch (error) {
    if (error instanceof RequestError) return sendText(res, 400, error.message);
    logError(`error: chat completion ${id} failed: ${error.stack ?? error}`);
    if (!res.headersSent) return sendText(res, 500, `generation failed: ${error.message}`);
    res.end(`data: ${JSON.stringify({ error: { code: 500, message: error.message, type: 'server_error' } })}\n\n`);
  } finally {
    running.delete(abort);
  }
}

const server = createServer((req, res) => {
  const path = new URL(req.url, 'http://localhost').pathname;
  // Health polls would flood the host's small log while a model loads.
  if (path !== '/health') res.on('finish', () => log(`request: ${req.method} ${path} ${res.statusCode}`));
  if (req.method === 'OPTIONS') {
    res.writeHead(204, cors);
    return res.end();
  }
  if (path === '/health') {
    if (req.method !== 'GET') return sendText(res, 405, 'use GET');
    if (!engine) return sendJson(res, 503, { error: { code: 503, message: 'Loading model', type: 'unavailable_error' } });
    return sendJson(res, 200, { status: 'ok' });
  }
  if (path === '/props') {
    if (req.method !== 'GET') return sendText(res, 405, 'use GET');
    if (!engine) return sendJson(res, 503, { error: { code: 503, message: 'Loading model', type: 'unavailable_error' } });
    return sendJson(res, 200, {
      default_generation_settings: { n_ctx: engine.contextSize },
      total_slots: 1,
      model_path: options.model,
    });
  }
  if (path === '/tokenize') {
    if (req.method !== 'POST') return sendText(res, 405, 'use POST');
    return tokenize(req, res).catch((error) => {
      logError(`error: ${error.stack ?? error}`);
      if (!res.headersSent) sendText(res, 500, error.message);
    });
  }
  if (path === '/v1/chat/completions') {
    if (req.method !== 'POST') return sendText(res, 405, 'use POST');
    return chatCompletion(req, res).catch((error) => {
      logError(`error: ${error.stack ?? error}`);
      if (!res.headersSent) sendText(res, 500, error.message);
      else res.destroy();
    });
  }
  return sendText(res, 404, `no such endpoint: ${req.method} ${path}`);
});

server.on('error', (error) => {
  logError(`error: cannot listen on ${options.host}:${options.port}: ${error.message}`);
  process.exit(1);
});

async function shutDown(signal) {
  if (stopping) return;
  stopping = true;
  log(`main: ${signal} received, shutting down`);
  for (const abort of running) abort.abort();
  server.close();
  server.closeAllConnections();
  try {
    await engine?.dispose();
  } finally {
    process.exit(0);
  }
}
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => shutDown(signal));

server.listen(options.port, options.host, async () => {
  const { port } = server.address();
  const host = options.host.includes(':') ? `[${options.host}]` : options.host;
  log(`main: server is listening on http://${host}:${port}`);
  if (options.gpuLayers !== 0) log('main: --n-gpu-layers ignored: inference runs on the CPU');
  log(`main: loading model ${options.model}`);
  const started = Date.now();
  try {
    const { loadEngine } = await import('./engine.mjs');
    const loaded = await loadEngine({ modelPath: options.model, ctxSize: options.ctxSize, log: logError });
    if (stopping) return;
    engine = loaded;
    log(`main: model loaded in ${Date.now() - started} ms, context size ${engine.contextSize}, 1 thread`);
  } catch (error) {
    logError(`error: failed to load model ${options.model}: ${error.message}`);
    process.exit(1);
  }
});
