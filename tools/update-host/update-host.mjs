#!/usr/bin/env node
// A stand-in update host for development and tests. It listens on 127.0.0.1
// only and serves one release: the manifest at /desktop/prod/latest.json and
// the package it names, signed at start-up with the secret key given.
//
//   node update-host.mjs --secret-key KEY --version 1.4.0 [--package FILE]
//        [--notes TEXT] [--platform linux-x86_64] [--legacy] [--port 0]
//        [--work-dir DIR] [--minisign PATH] [--tamper]
//        [--signed-as VERSION] [--signed-for PLATFORM] [--package-redirect URL]
//   node update-host.mjs --keygen DIR [--minisign PATH]
//
// Without --package the package is a small script that prints
// "quorble-desktop <version>". --legacy signs the file itself instead of its
// BLAKE2b-512 digest. --tamper serves the package with one byte changed after
// signing, as a damaged or forged download would be. The first line written
// is "update host listening on http://127.0.0.1:<port>"; the second names the
// manifest's address; then one line per request ("GET <path?query> <status>"),
// so a test can tell when the program has asked. --signed-as and --signed-for
// sign the package for another version or platform than the manifest names
// (an old release offered under a new number); --package-redirect answers the
// package's address with a redirect there. --keygen writes
// DIR/update.pub and DIR/update.key (no password) and prints the public key
// in the form the build setting QUORBLE_UPDATE_PUBKEY takes.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { parseArgs } from 'node:util';
import { MANIFEST_PATH, generateKeyPair, manifest, signPackage, writePackage } from './release.mjs';

const HOST = '127.0.0.1';

const { values: options } = parseArgs({
  options: {
    'secret-key': { type: 'string' },
    version: { type: 'string' },
    package: { type: 'string' },
    notes: { type: 'string', default: '' },
    platform: { type: 'string', default: defaultPlatform() },
    legacy: { type: 'boolean', default: false },
    port: { type: 'string', default: '0' },
    'work-dir': { type: 'string' },
    minisign: { type: 'string', default: 'minisign' },
    keygen: { type: 'string' },
    tamper: { type: 'boolean', default: false },
    'signed-as': { type: 'string' },
    'signed-for': { type: 'string' },
    'package-redirect': { type: 'string' },
  },
});

function defaultPlatform() {
  const os = { linux: 'linux', win32: 'windows', darwin: 'darwin' }[process.platform] ?? process.platform;
  const arch = { x64: 'x86_64', arm64: 'aarch64', ia32: 'i686', arm: 'armv7' }[process.arch] ?? process.arch;
  return `${os}-${arch}`;
}

function die(message) {
  process.stderr.write(`update-host: ${message}\n`);
  process.exit(2);
}

if (options.keygen) {
  try {
    const keys = generateKeyPair(options.keygen, { minisign: options.minisign });
    process.stdout.write(`public key: ${keys.publicKey}\nsecret key: ${keys.secretKey}\n`);
    process.stdout.write(`-DQUORBLE_UPDATE_PUBKEY=${keys.setting}\n`);
    process.exit(0);
  } catch (error) {
    die(error.message);
  }
}

if (!options['secret-key']) die('--secret-key is required');
if (!options.version) die('--version is required');
const port = Number(options.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) die(`--port ${options.port} is not a port number`);

const ownWorkDir = !options['work-dir'];
const workDir = options['work-dir'] ?? mkdtempSync(join(tmpdir(), 'quorble-update-host-'));
const packageName = 'quorble-desktop';
const packageRoute = `/packages/${options.platform}/${packageName}`;

let packageFile;
let signature;
try {
  packageFile = writePackage(workDir, { version: options.version, packageFile: options.package });
  signature = signPackage(packageFile, {
    secretKey: options['secret-key'],
    version: options['signed-as'] ?? options.version,
    platform: options['signed-for'] ?? options.platform,
    legacy: options.legacy,
    minisign: options.minisign,
  });
} catch (error) {
  if (ownWorkDir) rmSync(workDir, { recursive: true, force: true });
  die(error.message);
}
const pubDate = new Date().toISOString();

function packageBytes() {
  const bytes = readFileSync(packageFile);
  if (options.tamper && bytes.length > 0) bytes[bytes.length >> 1] ^= 0x01;
  return bytes;
}

const server = createServer((req, res) => {
  const path = new URL(req.url, `http://${HOST}`).pathname;
  res.on('finish', () => process.stdout.write(`${req.method} ${req.url} ${res.statusCode}\n`));
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  if (path === MANIFEST_PATH) {
    const body = JSON.stringify(
      manifest({
        version: options.version,
        notes: options.notes,
        pubDate,
        platform: options.platform,
        url: `http://${HOST}:${server.address().port}${packageRoute}`,
        signature,
        size: statSync(packageFile).size,
      }),
      null,
      2,
    );
    res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
    res.end(req.method === 'HEAD' ? undefined : body);
    return;
  }
  if (path === packageRoute && options['package-redirect']) {
    res.writeHead(302, { Location: options['package-redirect'] }).end();
    return;
  }
  if (path === packageRoute) {
    // Read per request, so a developer can rebuild and re-sign while it runs.
    const body = packageBytes();
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
    res.end(req.method === 'HEAD' ? undefined : body);
    return;
  }
  res.writeHead(404, { 'Content-Type': 'text/plain' }).end(`no ${basename(path)} here\n`);
});

function stop() {
  server.close();
  if (ownWorkDir) rmSync(workDir, { recursive: true, force: true });
  process.exit(0);
}
process.on('SIGINT', stop);
process.on('SIGTERM', stop);

server.listen(port, HOST, () => {
  const origin = `http://${HOST}:${server.address().port}`;
  process.stdout.write(`update host listening on ${origin}\nmanifest: ${origin}${MANIFEST_PATH}\n`);
});
