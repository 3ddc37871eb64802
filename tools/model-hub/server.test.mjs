import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { parseRange, startModelHub } from './server.mjs';

const CONTENT = Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 251));
const HUB_PATH = '/bartowski/Qwen2.5-7B-Instruct-GGUF/resolve/main/Qwen2.5-7B-Instruct-Q4_K_M.gguf';

let root;
let dir;
let hub;

before(async () => {
  root = await mkdtemp(join(tmpdir(), 'model-hub-'));
  dir = join(root, 'served');
  await mkdir(dir);
  await writeFile(join(dir, 'Qwen2.5-7B-Instruct-Q4_K_M.gguf'), CONTENT);
  // Beside the served directory: must never be reachable.
  await writeFile(join(root, 'outside.txt'), 'secret');
  hub = await startModelHub({ dir });
});

after(async () => {
  await hub?.close();
  await rm(root, { recursive: true, force: true });
});

async function get(path, headers = {}, base = hub.url) {
  const response = await fetch(base + path, { headers, redirect: 'manual' });
  return { response, body: Buffer.from(await response.arrayBuffer()) };
}

describe('parseRange', () => {
  for (const [header, range] of [
    [undefined, null],
    ['bytes=400-', { start: 400, end: 999 }],
    ['bytes=0-99', { start: 0, end: 99 }],
    ['bytes=900-5000', { start: 900, end: 999 }],
    ['bytes=-100', { start: 900, end: 999 }],
    ['bytes=1000-', 'unsatisfiable'],
    ['bytes=50-10', 'unsatisfiable'],
    ['bytes=-0', 'unsatisfiable'],
    ['bytes=0-1,5-6', null],
    ['items=0-1', null],
  ]) {
    it(`${header} → ${JSON.stringify(range)}`, () => assert.deepEqual(parseRange(header, 1000), range));
  }
});

describe('serving files', () => {
  it('answers a hub path with the whole file', async () => {
    const { response, body } = await get(HUB_PATH);
    assert.equal(response.status, 200);
    assert.equal(response.headers.get('content-length'), '1000');
    assert.equal(response.headers.get('accept-ranges'), 'bytes');
    assert.deepEqual(body, CONTENT);
  });

  it('continues from an offset with 206 and Content-Range', async () => {
    const { response, body } = await get(HUB_PATH, { range: 'bytes=400-' });
    assert.equal(response.status, 206);
    assert.equal(response.headers.get('content-range'), 'bytes 400-999/1000');
    assert.equal(response.headers.get('content-length'), '600');
    assert.deepEqual(body, CONTENT.subarray(400));
  });

  it('answers 416 for a range past the end (a complete part file)', async () => {
    const { response } = await get(HUB_PATH, { range: 'bytes=1000-' });
    assert.equal(response.status, 416);
    assert.equal(response.headers.get('content-range'), 'bytes */1000');
  });

  for (const path of [
    '/a/b/resolve/main/missing.gguf',
    '/a/b/resolve/main/..%2Foutside.txt',
    '/a/b/resolve/main/%2E%2E',
    '/Qwen2.5-7B-Instruct-Q4_K_M.gguf',
  ]) {
    it(`answers 404 for ${path}`, async () => {
      assert.equal((await get(path)).response.status, 404);
    });
  }

  it('redirects hub paths to /files/ when asked to, as the real hub does', async () => {
    const redirecting = await startModelHub({ dir, redirect: true });
    try {
      const { response } = await get(HUB_PATH, {}, redirecting.url);
      assert.equal(response.status, 302);
      assert.equal(response.headers.get('location'), '/files/Qwen2.5-7B-Instruct-Q4_K_M.gguf');
      const followed = await fetch(redirecting.url + HUB_PATH, { headers: { range: 'bytes=990-' } });
      assert.equal(followed.status, 206);
      assert.deepEqual(Buffer.from(await followed.arrayBuffer()), CONTENT.subarray(990));
    } finally {
      await redirecting.close();
    }
  });

  it('sends the same bytes when the rate is limited', async () => {
    const slow = await startModelHub({ dir, rate: 20_000 });
    try {
      const { body } = await get(HUB_PATH, {}, slow.url);
      assert.deepEqual(body, CONTENT);
    } finally {
      await slow.close();
    }
  });

  it('refuses to listen on anything but loopback', async () => {
    await assert.rejects(startModelHub({ dir, host: '0.0.0.0' }), /loopback/);
  });
});

describe('command line', () => {
  it('prints its origin first and serves until stopped', async () => {
    const child = spawn(process.execPath, ['server.mjs', '--dir', dir], { cwd: fileURLToPath(new URL('.', import.meta.url)) });
    try {
      const url = await new Promise((resolve, reject) => {
        let out = '';
        child.stdout.on('data', (chunk) => {
          out += chunk;
          if (out.includes('\n')) resolve(out.split('\n')[0]);
        });
        child.once('exit', (code) => reject(new Error(`exited with ${code}`)));
      });
      assert.match(url, /^http:\/\/127\.0\.0\.1:\d+$/);
      assert.equal((await get(HUB_PATH, { range: 'bytes=-10' }, url)).body.length, 10);
    } finally {
      child.kill('SIGTERM');
    }
  });
});
