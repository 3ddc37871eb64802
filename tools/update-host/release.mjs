// Building a release the way the update host offers it: the package, its
// minisign signature, and the manifest that points at both.
import { spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export const MANIFEST_PATH = '/desktop/prod/latest.json';

// A package that stands in for a real build: an executable that prints its
// version, so a test can tell which one is installed by running it.
export function standInPackage(version) {
  return `#!/bin/sh\necho "quorble-desktop ${version}"\n`;
}

export function writePackage(dir, { version, packageFile }) {
  const target = join(dir, 'quorble-desktop');
  if (packageFile) copyFileSync(packageFile, target);
  else writeFileSync(target, standInPackage(version));
  chmodSync(target, 0o755);
  return target;
}

function runMinisign(minisign, args) {
  const run = spawnSync(minisign, args, { stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8' });
  if (run.error) throw new Error(`cannot run ${minisign}: ${run.error.message}`);
  if (run.status !== 0) throw new Error(`${minisign} ${args[0]} failed: ${(run.stderr || run.stdout).trim()}`);
  return run.stdout;
}

// The secret key must have no password (minisign -G -W): there is no one to type it.
export function signPackage(file, { secretKey, version, platform, legacy = false, minisign = 'minisign' }) {
  const signatureFile = `${file}.minisig`;
  const trusted = `quorble-desktop ${version} ${platform}`;
  runMinisign(minisign, ['-S', ...(legacy ? ['-l'] : []), '-s', secretKey, '-m', file, '-x', signatureFile, '-t', trusted]);
  return readFileSync(signatureFile);
}

export function generateKeyPair(dir, { minisign = 'minisign' } = {}) {
  const publicKey = join(dir, 'update.pub');
  const secretKey = join(dir, 'update.key');
  runMinisign(minisign, ['-G', '-W', '-f', '-p', publicKey, '-s', secretKey]);
  return { publicKey, secretKey, setting: readFileSync(publicKey).toString('base64') };
}

export function manifest({ version, notes, pubDate, platform, url, signature, size }) {
  return {
    version,
    notes,
    pub_date: pubDate,
    platforms: { [platform]: { url, signature: Buffer.from(signature).toString('base64'), size } },
  };
}
