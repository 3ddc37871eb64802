/**
 * Debian's Chromium, headless, driven through the DevTools protocol by playwright-core. The browser
 * is started here (not by Playwright) so that its flags and its profile directory are ours, and so
 * that it is stopped with the rest of the harness.
 */
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startProcess, stopProcess } from './processes.mjs';

export const CHROMIUM = process.env.QUORBLE_E2E_CHROMIUM ?? '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'quorble-e2e-chromium-'));
  const started = startProcess(
    CHROMIUM,
    [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-dev-shm-usage',
      `--user-data-dir=${profile}`,
      '--remote-debugging-address=127.0.0.1',
      '--remote-debugging-port=0',
      'about:blank',
    ],
    { ready: /DevTools listening on (ws:\/\/\S+)/ },
  );
  let browser;
  try {
    const [, endpoint] = await started.matched;
    browser = await chromium.connectOverCDP(endpoint);
  } catch (error) {
    await stopProcess(started.child);
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    /** The browser's own process; its renderers are its descendants. */
    pid: started.child.pid,
    async close() {
      await browser.close().catch(() => undefined);
      await stopProcess(started.child);
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
