// Helpers of the local AI end-to-end tests: the stand-in service on its default address, a model
// hub on loopback, a model file placed as installed, and page elements driven through WebDriver.

import { copyFile, mkdir, truncate } from 'node:fs/promises';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Child, waitFor } from './processes.mjs';
import { IDENTIFIER } from './quorble.mjs';

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const TEST_MODEL = resolve(process.env.QUORBLE_TEST_MODEL ?? join(REPO, 'tests/fixtures/models/stories260K.gguf'));
// The embedded client's default service origin.
export const SERVICE_PORT = 8787;
export const SERVICE_ORIGIN = `http://127.0.0.1:${SERVICE_PORT}`;
export const ACCOUNT = { email: 'ada@quorble.test', password: 'quorble-demo' };
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

async function portIsFree(port) {
  const server = createServer();
  const free = await new Promise((resolve_) => {
    server.once('error', () => resolve_(false));
    server.listen(port, '127.0.0.1', () => resolve_(true));
  });
  if (free) await new Promise((resolve_) => server.close(resolve_));
  return free;
}

/** Starts the stand-in service on the client's default address; refuses when the port is taken. */
export async function startStandInService(cleanup) {
  if (!(await portIsFree(SERVICE_PORT))) {
    throw new Error(`127.0.0.1:${SERVICE_PORT} is in use; the stand-in service needs it`);
  }
  const child = cleanup.track(
    new Child('node', ['--import', 'tsx', 'src/main.ts'], {
      cwd: join(REPO, 'tools/stand-in-service'),
      env: { ...process.env, QUORBLE_STANDIN_PORT: String(SERVICE_PORT) },
    }),
  );
  await waitFor(
    'the stand-in service',
    async () => {
      const response = await fetch(`${SERVICE_ORIGIN}/health`, { signal: AbortSignal.timeout(2_000) });
      await response.arrayBuffer();
      return response.ok;
    },
    { timeoutMs: 60_000, intervalMs: 250 },
  ).catch((error) => {
    throw new Error(`${error.message}; it said: ${child.stderr}`);
  });
  return child;
}

/** The program's models directory under its private data directory. */
export function modelsDir(dirs) {
  return join(dirs.data, IDENTIFIER, 'local-models');
}

/** Places the test model as `fileName`, padded with a hole to `sizeBytes` so it counts as installed. */
export async function placeModel(dirs, fileName, sizeBytes) {
  const dir = modelsDir(dirs);
  await mkdir(dir, { recursive: true });
  const path = join(dir, fileName);
  await copyFile(TEST_MODEL, path);
  await truncate(path, sizeBytes);
  return path;
}

/** Page elements, found by CSS selector, through the WebDriver session. */
export class Page {
  constructor(quorble) {
    this.quorble = quorble;
    this.session = quorble.session;
  }

  #request(method, suffix, body) {
    return this.session.client.request(method, `/session/${this.session.id}${suffix}`, body);
  }

  async find(selector) {
    const found = await this.#request('POST', '/element', { using: 'css selector', value: selector });
    return found[ELEMENT_KEY];
  }

  /**
   * Clicks the element once it is there and enabled. WebKit's driver may call an element that is
   * plainly shown "not interactable" while the page is still laying it out (seen in the virtualised
   * message list): the click is tried again then, as a person would click again.
   */
  async click(selector, { timeoutMs } = {}) {
    // Any other failure of the click itself ends the wait: a click must never be made twice.
    let failed = null;
    await waitFor(`${selector} to be clickable`, async () => {
      const ok = await this.quorble.execute(
        `const e = document.querySelector(arguments[0]); return !!e && !e.disabled;`,
        [selector],
      );
      if (!ok) return false;
      const id = await this.find(selector);
      try {
        await this.#request('POST', `/element/${id}/click`, {});
      } catch (error) {
        if (/element not interactable/.test(error.message)) return false;
        failed = error;
      }
      return true;
    }, { timeoutMs });
    if (failed) throw failed;
  }

  async type(selector, text) {
    const id = await waitFor(selector, () => this.find(selector));
    await this.#request('POST', `/element/${id}/clear`, {});
    await this.#request('POST', `/element/${id}/value`, { text });
  }

  text(selector) {
    return this.quorble.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [selector]);
  }

  exists(selector) {
    return this.quorble.execute(`return document.querySelector(arguments[0]) !== null;`, [selector]);
  }
}

/** Signs in with the seeded account through the sign-in screen. */
export async function signIn(quorble, page) {
  await quorble.open('quorble://app/login');
  await page.type('input[type="email"]', ACCOUNT.email);
  await page.type('input[type="password"]', ACCOUNT.password);
  await page.click('button[type="submit"]');
  await waitFor(
    'the signed-in area',
    async () => !(await quorble.execute(`return location.pathname;`)).startsWith('/login'),
    { timeoutMs: 30_000 },
  );
}
