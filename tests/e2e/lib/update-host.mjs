// The stand-in update host (tools/update-host) for the update tests, and the release the test builds
// of the program were made for (build/test-update/release.json: port, signing key, versions).

import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Child, waitFor } from './processes.mjs';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const SCRIPT = join(REPO, 'tools/update-host/update-host.mjs');
const START_TIMEOUT_MS = 30_000;

/** What the test builds beside `binary` were made for, or undefined when they were built without a test key. */
export function testRelease(binary) {
  const file = join(dirname(binary), 'test-update', 'release.json');
  return existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : undefined;
}

export class UpdateHost {
  #lines = [];

  constructor(child) {
    this.child = child;
    let partial = '';
    child.process.stdout.on('data', (chunk) => {
      const text = partial + chunk.toString();
      const lines = text.split('\n');
      partial = lines.pop();
      this.#lines.push(...lines);
    });
  }

  /** Requests seen so far, as "GET /path?query 200". */
  requests() {
    return this.#lines.filter((line) => /^(GET|HEAD|POST) /.test(line));
  }

  saw(pattern) {
    return this.requests().some((line) => pattern.test(line));
  }

  stop() {
    return this.child.stop();
  }

  get ready() {
    return this.#lines.some((line) => line.startsWith('update host listening'));
  }
}

/**
 * Serves `version` (signed with the test key) on the port the test builds ask; `tamper` damages the
 * package, `signedAs` and `signedFor` sign it for another version or platform, `packageRedirect`
 * sends the package's address elsewhere.
 */
export async function startUpdateHost(cleanup, release, { version, packageFile, tamper = false, signedAs, signedFor, packageRedirect }) {
  const args = [SCRIPT, '--secret-key', release.secretKey, '--version', version, '--port', String(release.port)];
  if (packageFile) args.push('--package', packageFile);
  if (tamper) args.push('--tamper');
  if (signedAs) args.push('--signed-as', signedAs);
  if (signedFor) args.push('--signed-for', signedFor);
  if (packageRedirect) args.push('--package-redirect', packageRedirect);
  const host = new UpdateHost(cleanup.track(new Child('node', args, { stdio: ['ignore', 'pipe', 'pipe'] })));
  await waitFor('the update host', () => host.ready, { timeoutMs: START_TIMEOUT_MS }).catch((error) => {
    throw new Error(`${error.message}; it said: ${host.child.stderr}`);
  });
  return host;
}
