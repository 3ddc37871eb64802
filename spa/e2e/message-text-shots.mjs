#!/usr/bin/env node
/**
 * Screenshots of rendered messages (e2e/fixtures/message-text) in both themes, in a wide and a
 * narrow window, for looking at by eye:
 *   node e2e/message-text-shots.mjs [output directory]     (default: a new temporary directory)
 */
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import { serveFixturePage } from './lib/fixture-pages.mjs';

const outDir = process.argv[2] ? resolve(process.argv[2]) : mkdtempSync(join(tmpdir(), 'quorble-message-text-shots-'));
mkdirSync(outDir, { recursive: true });

const SIZES = { wide: { width: 1280, height: 800 }, narrow: { width: 560, height: 760 } };

const fixture = await serveFixturePage('message-text');
let running;
try {
  running = await launchBrowser();
  for (const show of ['rich', 'hostile']) {
    for (const theme of ['light', 'dark']) {
      for (const [size, viewport] of Object.entries(SIZES)) {
        const context = await running.browser.newContext({ viewport });
        // Nothing leaves the machine: outside addresses (the sample links) are never fetched.
        await context.route('**/*', (route) => (route.request().url().startsWith(fixture.origin) ? route.continue() : route.abort()));
        const page = await context.newPage();
        await page.goto(`${fixture.url}?show=${show}&theme=${theme}`);
        await page.waitForFunction(() => document.querySelector('.message-text') && !document.querySelector('.message-text__plain'));
        if (show === 'rich') {
          // The grammars arrive on their own: wait until every block that names a language is highlighted.
          await page.waitForFunction(() =>
            [...document.querySelectorAll('[data-testid="code-block"]')].every(
              (b) => b.querySelector('.md-code__language').textContent === '' || b.querySelector('code').dataset.highlighted === 'true',
            ),
          );
        }
        const file = join(outDir, `message-text-${show}-${theme}-${size}.png`);
        await page.screenshot({ path: file, fullPage: show === 'rich' });
        console.log(file);
        await context.close();
      }
    }
  }
} finally {
  await running?.close();
  await fixture.stop();
}
