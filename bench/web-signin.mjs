#!/usr/bin/env node
// Time from navigation to the sign-in form being ready for typing (its e-mail field focused), in
// headless Chromium, median of N cold loads, against an empty Vite page built in the same run and
// served the same way; and, to tell React's own share from the client's, against a page that only
// has React draw the same focused input.
//   node bench/web-signin.mjs [--runs 10]
// Needs spa/ and tools/stand-in-service/ installed (scripts/setup.sh).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';
import { launchBrowser } from '../spa/e2e/lib/browser.mjs';
import { buildClient, spaRoot, viteBuild } from '../spa/e2e/lib/build.mjs';
import { freePort } from '../spa/e2e/lib/processes.mjs';
import { startStandIn } from '../spa/e2e/lib/stand-in.mjs';

const { values: opts } = parseArgs({ options: { runs: { type: 'string', default: '10' } } });
const runs = Number(opts.runs);

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

/** The baseline: a Vite page with nothing but one focused input, built by the same Vite. */
async function buildEmptyPage() {
  const root = mkdtempSync(join(tmpdir(), 'quorble-bench-empty-'));
  writeFileSync(join(root, 'index.html'), '<!doctype html><html lang="en"><head><meta charset="UTF-8"><title>empty</title></head><body><script type="module" src="/main.js"></script></body></html>');
  writeFileSync(join(root, 'main.js'), "const input = document.createElement('input');\ninput.type = 'email';\ndocument.body.append(input);\ninput.focus();\n");
  const outDir = join(root, 'dist');
  mkdirSync(outDir);
  await viteBuild({ root, configFile: false, logLevel: 'error', build: { outDir, emptyOutDir: true } });
  return { root, outDir };
}

/** The second baseline: the client's own React drawing one focused input, nothing else. */
async function buildReactPage() {
  const root = mkdtempSync(join(tmpdir(), 'quorble-bench-react-'));
  writeFileSync(join(root, 'index.html'), '<!doctype html><html lang="en"><head><meta charset="UTF-8"><title>react</title></head><body><div id="root"></div><script type="module" src="/main.jsx"></script></body></html>');
  writeFileSync(join(root, 'main.jsx'), "import { createRoot } from 'react-dom/client';\ncreateRoot(document.getElementById('root')).render(<input type=\"email\" autoFocus />);\n");
  const outDir = join(root, 'dist');
  mkdirSync(outDir);
  const modules = join(spaRoot, 'node_modules');
  await viteBuild({
    root,
    configFile: false,
    logLevel: 'error',
    oxc: { jsx: { runtime: 'automatic' } },
    // The page lies outside the client: take React from the client's installation.
    resolve: { alias: { 'react-dom/client': join(modules, 'react-dom/client.js'), 'react/jsx-runtime': join(modules, 'react/jsx-runtime.js') } },
    build: { outDir, emptyOutDir: true },
  });
  return { root, outDir };
}

// Runs in the page before its scripts: reports when an input first takes the focus. The report is a
// console message rather than something the harness polls for: polling injects the harness's own
// script into the page, and that ran for ~100 ms on the page's main thread in the middle of a slow
// load (but after a fast one was already done), charging the harness to the slower page.
const READY_PROBE = () => {
  let reported = false;
  document.addEventListener('focusin', (event) => {
    if (!reported && event.target instanceof HTMLInputElement) {
      reported = true;
      console.debug(`quorble-input-ready ${performance.now()}`);
    }
  }, true);
};
const READY_MESSAGE = /^quorble-input-ready (\S+)$/;

async function loadTime(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    await context.addInitScript(READY_PROBE);
    const page = await context.newPage();
    const ready = page.waitForEvent('console', { predicate: (message) => READY_MESSAGE.test(message.text()), timeout: 30_000 });
    await page.goto(url, { waitUntil: 'commit' });
    return Number(READY_MESSAGE.exec((await ready).text())[1]);
  } finally {
    await context.close();
  }
}

const cleanup = [];
try {
  const port = await freePort();
  const clientDir = await buildClient(`http://127.0.0.1:${port}`);
  cleanup.push(() => rmSync(clientDir, { recursive: true, force: true }));
  const empty = await buildEmptyPage();
  cleanup.push(() => rmSync(empty.root, { recursive: true, force: true }));
  const react = await buildReactPage();
  cleanup.push(() => rmSync(react.root, { recursive: true, force: true }));

  const client = await startStandIn({ port, clientDir });
  cleanup.push(() => client.stop());
  const baseline = await startStandIn({ clientDir: empty.outDir });
  cleanup.push(() => baseline.stop());
  const reactBaseline = await startStandIn({ clientDir: react.outDir });
  cleanup.push(() => reactBaseline.stop());
  const chromium = await launchBrowser();
  cleanup.push(() => chromium.close());

  // One warm-up each, so the first measured run does not pay for starting the browser's processes.
  await loadTime(chromium.browser, `${client.origin}/login`);
  await loadTime(chromium.browser, `${baseline.origin}/`);
  await loadTime(chromium.browser, `${reactBaseline.origin}/`);
  const signIn = [];
  const blank = [];
  const reactOnly = [];
  for (let i = 0; i < runs; i++) {
    signIn.push(await loadTime(chromium.browser, `${client.origin}/login`));
    blank.push(await loadTime(chromium.browser, `${baseline.origin}/`));
    reactOnly.push(await loadTime(chromium.browser, `${reactBaseline.origin}/`));
  }
  const a = median(signIn);
  const b = median(blank);
  const r = median(reactOnly);
  const list = (values) => values.map((v) => v.toFixed(0)).join(' ');
  console.log(`sign-in form ready: median ${a.toFixed(1)} ms over ${runs} cold loads (${list(signIn)})`);
  console.log(`empty Vite page ready: median ${b.toFixed(1)} ms (${list(blank)})`);
  console.log(`React drawing one input ready: median ${r.toFixed(1)} ms (${list(reactOnly)}), ${(r / b).toFixed(2)}x the empty page`);
  console.log(`ratio: ${(a / b).toFixed(2)}`);
  report({ figure: 'sign-in form ready vs empty Vite page', ours: a, reference: b, unit: 'ms', goal: ['ratio', '<=', 2.0] });
} finally {
  for (const step of cleanup.reverse()) await step();
}
