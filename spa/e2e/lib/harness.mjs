/**
 * What every e2e test file uses: one browser per file, and per test a reset stand-in and a fresh
 * browser context (empty storage) with one page.
 */
import { after, afterEach, before, beforeEach } from 'node:test';
import { launchBrowser } from './browser.mjs';
import { control } from './stand-in.mjs';

export const origin = process.env.QUORBLE_E2E_ORIGIN;
if (!origin) throw new Error('QUORBLE_E2E_ORIGIN is not set: run the e2e tests with "npm run e2e"');

export const service = control(origin);
export const WIDE = { width: 1280, height: 800 };
export const NARROW = { width: 480, height: 800 };
export const TOKEN_KEYS = ['kc_access_token', 'kc_refresh_token', 'kc_token_expires'];
export const PASSWORD = 'quorble-demo';

/**
 * Installs the hooks and returns the current test's page through `t.page` (and its context).
 * `options.desktop` makes the page look like the desktop host's (the host's marker is present).
 */
export function useBrowser() {
  const t = { page: undefined, context: undefined, desktop: false };
  let running;
  before(async () => {
    running = await launchBrowser();
  });
  after(async () => {
    await running?.close();
  });
  beforeEach(async () => {
    await service.reset();
    t.context = await running.browser.newContext({ viewport: WIDE });
    t.context.setDefaultTimeout(15_000);
    t.page = await t.context.newPage();
  });
  afterEach(async () => {
    await t.context?.close();
  });
  return t;
}

/**
 * Marks every page of the context as running in the desktop host, before any script of it runs.
 * `window: true` also gives it the host's current window, so that the client draws its title bar.
 */
export async function actAsDesktopHost(context, { window: withWindow = false } = {}) {
  await context.addInitScript((withWindow) => {
    window.__QUORBLE_INTERNALS__ = {};
    if (!withWindow) return;
    const current = {
      label: 'main',
      isMaximized: async () => false,
      onResized: async () => () => undefined,
      minimize: async () => undefined,
      toggleMaximize: async () => undefined,
      close: async () => undefined,
      startDragging: async () => undefined,
    };
    window.__QUORBLE__ = {
      invoke: async (name) => Promise.reject(`command ${name} not found`),
      listen: async () => () => undefined,
      window: { getCurrent: () => current },
    };
  }, withWindow);
}

/** Storage of the page's origin, as an object. */
export function storageOf(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
}

export async function signIn(page, email = 'ada@quorble.test', password = PASSWORD) {
  await page.goto(`${origin}/login`);
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

export async function signedInShell(page) {
  await page.locator('[data-testid="shell-wide"], [data-testid="shell-narrow"]').first().waitFor();
}
