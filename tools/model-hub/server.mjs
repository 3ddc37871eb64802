#!/usr/bin/env node
// A stand-in for the public model hub, for tests: serves the files of one directory on 127.0.0.1
// under the hub's own paths ("/<owner>/<repository>/resolve/<revision>/<file>"), with byte ranges.
// No dependencies; Node 20 or later.

import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { basename, join, resolve } from 'node:path';
import { Transform } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const LOOPBACK = new Set(['127.0.0.1', '::1', 'localhost']);
// "/owner/repo/resolve/main/File.gguf" (the hub's address of a file) and, after a redirect, "/files/File.gguf".
const HUB_PATH = /^\/[^/]+\/[^/]+\/resolve\/[^/]+\/([^/]+)$/;
const FILE_PATH = /^\/files\/([^/]+)$/;

/**
 * The single range of a "Range" header, resolved against `size`: { start, end } (inclusive),
 * 'unsatisfiable', or null when the header is absent or not a single byte range (then the whole
 * file is sent, as HTTP allows).
 */
export function parseRange(header, size) {
  if (typeof header !== 'string') return null;
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) return null;
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0 || size === 0) return 'unsatisfiable';
    return { start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(match[1]);
  const end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  if (start >= size || end < start) return 'unsatisfiable';
  return { start, end };
}

/** Passes bytes on at no more than `bytesPerSecond`, in slices of at most a tenth of a second. */
function throttle(bytesPerSecond) {
  const slice = Math.max(1, Math.floor(bytesPerSecond / 10));
  return new Transform({
    async transform(chunk, _encoding, done) {
      for (let offset = 0; offset < chunk.length; offset += slice) {
        const part = chunk.subarray(offset, offset + slice);
        this.push(part);
        await new Promise((r) => setTimeout(r, (part.length / bytesPerSecond) * 1000));
      }
      done();
    },
  });
}

/**
 * Starts the hub. Options: dir (served directory), host, port (0 = any free port), rate (bytes per
 * second, 0 = unlimited), redirect (answer hub paths with 302 to "/files/<name>", as the real hub
 * sends its files from elsewhere). Resolves with { url, server, requests, close }.
 */
export async function startModelHub({ dir, host = '127.0.0.1', port = 0, rate = 0, redirect = false }) {
  if (!LOOPBACK.has(host)) throw new Error(`only loopback hosts are served, not ${host}`);
  const root = resolve(dir);
  const requests = [];

  const server = createServer(async (request, response) => {
    const { pathname } = new URL(request.url ?? '/', 'http://hub.invalid');
    const range = request.headers.range;
    requests.push({ method: request.method, path: pathname, range: range ?? null });

    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { allow: 'GET, HEAD' }).end();
      return;
    }
    let name;
    try {
      const hub = HUB_PATH.exec(pathname);
      if (hub && redirect) {
        response.writeHead(302, { location: `/files/${hub[1]}` }).end();
        return;
      }
      name = decodeURIComponent((hub ?? FILE_PATH.exec(pathname) ?? [])[1] ?? '');
    } catch {
      name = '';
    }
    // Only a plain file name directly in the directory: no separators, no "..".
    if (name === '' || name !== basename(name) || name === '.' || name === '..') {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
      return;
    }
    const file = join(root, name);
    let size;
    try {
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      size = info.size;
    } catch {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
      return;
    }

    const wanted = parseRange(range, size);
    if (wanted === 'unsatisfiable') {
      response.writeHead(416, { 'content-range': `bytes */${size}`, 'accept-ranges': 'bytes' }).end();
      return;
    }
    const { start, end } = wanted ?? { start: 0, end: size - 1 };
    const headers = {
      'content-type': 'application/octet-stream',
      'content-length': String(size === 0 ? 0 : end - start + 1),
      'accept-ranges': 'bytes',
    };
    if (wanted) headers['content-range'] = `bytes ${start}-${end}/${size}`;
    response.writeHead(wanted ? 206 : 200, headers);
    if (request.method === 'HEAD' || size === 0) {
      response.end();
      return;
    }
    const stages = [createReadStream(file, { start, end })];
    if (rate > 0) stages.push(throttle(rate));
    try {
      await pipeline(...stages, response);
    } catch {
      // The client went away (a paused or cancelled download): nothing to do.
    }
  });

  await new Promise((resolveListen, reject) => server.once('error', reject).listen(port, host, resolveListen));
  const address = server.address();
  const shownHost = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  return {
    url: `http://${shownHost}:${address.port}`,
    server,
    requests,
    close: () =>
      new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

async function main() {
  const { values } = parseArgs({
    options: {
      dir: { type: 'string' },
      host: { type: 'string', default: '127.0.0.1' },
      port: { type: 'string', default: '0' },
      rate: { type: 'string', default: '0' },
      redirect: { type: 'boolean', default: false },
      help: { type: 'boolean', default: false },
    },
  });
  if (values.help || !values.dir) {
    console.error('usage: node server.mjs --dir DIR [--port N] [--host 127.0.0.1] [--rate BYTES_PER_SEC] [--redirect]');
    process.exit(values.help ? 0 : 2);
  }
  const port = Number(values.port);
  const rate = Number(values.rate);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`bad --port ${values.port}`);
  if (!Number.isFinite(rate) || rate < 0) throw new Error(`bad --rate ${values.rate}`);
  const hub = await startModelHub({ dir: values.dir, host: values.host, port, rate, redirect: values.redirect });
  // The first line of standard output is the origin; a test harness reads it.
  console.log(hub.url);
  const stop = () => void hub.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(String(error?.message ?? error));
    process.exit(1);
  });
}
