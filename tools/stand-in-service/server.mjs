#!/usr/bin/env node
// A local stand-in of the Quorble service for development and tests. It
// listens on loopback only. With --client DIR it also serves a built web
// client, so the client can be used from a browser when no display is there.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
  options: {
    port: { type: 'string', default: '8787' },
    client: { type: 'string' },
  },
});

const HOST = '127.0.0.1';
const mediaTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.ico': 'image/x-icon', '.woff2': 'font/woff2',
  '.woff': 'font/woff', '.ttf': 'font/ttf', '.mp3': 'audio/mpeg', '.wav': 'audio/wav',
};

function sendJson(res, status, body) {
  res.writeHead(status, {
    'Content-Type': 'application/json',
    'Access-Control-Allow-Origin': '*',
    'Access-Control-Allow-Headers': 'Authorization, Content-Type',
  });
  res.end(JSON.stringify(body));
}

async function serveClient(root, urlPath, res) {
  // Any unknown address loads the client page; its router decides what to show.
  const wanted = normalize(decodeURIComponent(urlPath)).replace(/^([/\\])+/, '');
  let file = resolve(root, wanted);
  if (!file.startsWith(resolve(root) + sep)) file = join(root, 'index.html');
  try {
    if (!(await stat(file)).isFile()) throw new Error('not a file');
  } catch {
    file = join(root, 'index.html');
  }
  const body = await readFile(file);
  res.writeHead(200, { 'Content-Type': mediaTypes[extname(file)] ?? 'application/octet-stream' });
  res.end(body);
}

const server = createServer(async (req, res) => {
  const url = new URL(req.url, `http://${HOST}`);
  if (req.method === 'OPTIONS') return sendJson(res, 204, {});
  if (url.pathname === '/health') return sendJson(res, 200, { status: 'ok' });
  if (url.pathname.startsWith('/app/') || url.pathname.startsWith('/auth/')) {
    return sendJson(res, 404, { message: 'Not found' });
  }
  if (options.client) {
    try {
      return await serveClient(options.client, url.pathname, res);
    } catch (error) {
      return sendJson(res, 500, { message: String(error) });
    }
  }
  return sendJson(res, 404, { message: 'Not found' });
});

server.listen(Number(options.port), HOST, () => {
  console.log(`stand-in service listening on http://${HOST}:${server.address().port}/`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
