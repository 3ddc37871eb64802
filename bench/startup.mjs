#!/usr/bin/env node
// Start-up and memory of the real program under Xvfb, against Debian's
// MiniBrowser loading the same client page in the same run; and exec to the
// first screen ready for input (the sign-in form, its e-mail field focused)
// against MiniBrowser showing a static copy of that form.
//   node bench/startup.mjs [--runs 10] [--bin build/quorble-desktop]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';

import { report } from './summary.mjs';

const root = resolve(import.meta.dirname, '..');
const { values: opts } = parseArgs({
  options: {
    runs: { type: 'string', default: '10' },
    bin: { type: 'string', default: join(root, 'build/quorble-desktop') },
  },
});
const runs = Number(opts.runs);
const MiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const LoadMarker = 'quorble-load-finished';
const FirstScreenMarker = 'quorble-first-screen';
const StaticFormPath = '/static-sign-in.html';
const LoadTimeout = 30_000;
const SettleAfterLoad = 2_000;

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

// The same client page over loopback http for MiniBrowser, with a script that
// reports the load event on the console (MiniBrowser can print it).
function startPageServer(staticForm) {
  const dist = join(root, 'spa/dist');
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
    '.woff2': 'font/woff2', '.png': 'image/png', '.ico': 'image/x-icon' };
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    if (path === StaticFormPath && staticForm) {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end(staticForm);
      return;
    }
    let file = join(dist, path);
    if (!file.startsWith(dist) || !existsSync(file) || path === '/') file = join(dist, 'index.html');
    let body = readFileSync(file);
    if (file.endsWith('index.html')) {
      body = body.toString().replace('<head>',
        `<head><script>addEventListener('load', () => console.log('${LoadMarker}'))</script>`);
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    res.end(body);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

// The sign-in form as Chromium draws it from the same files, frozen: its markup and the styles in
// force, no script but one that focuses the e-mail field and says so on the console.
async function staticSignInForm() {
  const { launchBrowser } = await import('../spa/e2e/lib/browser.mjs');
  const server = await startPageServer(null);
  const chromium = await launchBrowser();
  try {
    const context = await chromium.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/login`);
    await page.waitForFunction(() => document.activeElement instanceof HTMLInputElement, undefined, { timeout: LoadTimeout });
    return await page.evaluate((marker) => {
      const styles = [...document.styleSheets]
        .map((sheet) => [...sheet.cssRules].map((rule) => rule.cssText).join('\n'))
        .join('\n');
      const copy = document.documentElement.cloneNode(true);
      for (const node of copy.querySelectorAll('script, link, style')) node.remove();
      const style = document.createElement('style');
      style.textContent = styles;
      copy.querySelector('head').append(style);
      const focus = document.createElement('script');
      focus.textContent = `document.addEventListener('focusin', () => console.log('${marker}'), { once: true });
document.querySelector('input').focus();`;
      copy.querySelector('body').append(focus);
      return `<!doctype html>${copy.outerHTML}`;
    }, FirstScreenMarker);
  } finally {
    await chromium.close();
    server.close();
  }
}

async function startXvfb() {
  for (let display = 90; display < 140; display++) {
    if (existsSync(`/tmp/.X11-unix/X${display}`) || existsSync(`/tmp/.X${display}-lock`)) continue;
    const xvfb = spawn('Xvfb', [`:${display}`, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    for (let i = 0; i < 50 && !existsSync(`/tmp/.X11-unix/X${display}`); i++) await sleep(100);
    return { xvfb, display: `:${display}` };
  }
  throw new Error('no free X display');
}

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* the process ended meanwhile */ }
  }
  const out = [];
  const walk = (p) => { for (const c of children.get(p) ?? []) { out.push(c); walk(c); } };
  walk(pid);
  return out;
}

function memoryOf(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0) / 1024;
    const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    return { pid, name, rss: field('Rss'), pss: field('Pss') };
  } catch {
    return null;
  }
}

async function launch(command, args, env, measureMemory, marker = LoadMarker) {
  const started = process.hrtime.bigint();
  const child = spawn(command, args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const loaded = new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`${command}: no ${marker} within ${LoadTimeout} ms`)), LoadTimeout);
    const watch = (chunk) => {
      if (chunk.toString().includes(marker)) {
        clearTimeout(timer);
        ok(Number(process.hrtime.bigint() - started) / 1e6);
      }
    };
    child.stdout.on('data', watch);
    child.stderr.on('data', watch);
    child.on('exit', (code) => fail(new Error(`${command} exited with ${code} before loading`)));
  });
  try {
    const ms = await loaded;
    let memory = null;
    if (measureMemory) {
      await sleep(SettleAfterLoad);
      memory = [child.pid, ...descendants(child.pid)].map(memoryOf).filter(Boolean);
    }
    return { ms, memory };
  } finally {
    try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
    await sleep(200);
  }
}

function printMemory(label, memory) {
  const total = memory.reduce((a, m) => ({ rss: a.rss + m.rss, pss: a.pss + m.pss }), { rss: 0, pss: 0 });
  console.log(`\n${label} memory after load (MiB):`);
  for (const m of memory) console.log(`  ${m.name.padEnd(22)} RSS ${m.rss.toFixed(1).padStart(7)}  PSS ${m.pss.toFixed(1).padStart(7)}`);
  console.log(`  ${'all processes'.padEnd(22)} RSS ${total.rss.toFixed(1).padStart(7)}  PSS ${total.pss.toFixed(1).padStart(7)}`);
  return total;
}

const staticForm = await staticSignInForm();
const { xvfb, display } = await startXvfb();
const server = await startPageServer(staticForm);
const dataHome = mkdtempSync(join(tmpdir(), 'quorble-bench-'));
try {
  const baseEnv = { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome };
  const hostEnv = { ...baseEnv, QUORBLE_LOAD_PROBE: '1' };
  const pageUrl = `http://127.0.0.1:${server.address().port}/`;
  const miniArgs = ['--enable-write-console-messages-to-stdout=true', pageUrl];
  const host = [];
  const mini = [];
  let hostMemory = null;
  let miniMemory = null;
  // Interleaved so that a slow moment of the machine hits both alike.
  for (let i = 0; i < runs; i++) {
    const h = await launch(opts.bin, [], hostEnv, i === runs - 1);
    const m = await launch(MiniBrowser, miniArgs, baseEnv, i === runs - 1);
    host.push(h.ms);
    mini.push(m.ms);
    hostMemory = h.memory ?? hostMemory;
    miniMemory = m.memory ?? miniMemory;
  }
  const hm = median(host);
  const mm = median(mini);
  console.log(`start-up, exec to client page loaded, median of ${runs} runs:`);
  console.log(`  quorble-desktop  ${hm.toFixed(0)} ms`);
  console.log(`  MiniBrowser      ${mm.toFixed(0)} ms`);
  console.log(`  ratio            ${(hm / mm).toFixed(3)}   (goal <= 0.75)`);
  const ht = printMemory('quorble-desktop', hostMemory);
  const mt = printMemory('MiniBrowser', miniMemory);
  console.log(`\nhost process PSS ${hostMemory[0].pss.toFixed(1)} MiB (goal <= 60); all processes PSS ${ht.pss.toFixed(1)} MiB (goal <= 200)`);
  report({ figure: 'start: exec to client page vs MiniBrowser', ours: hm, reference: mm, unit: 'ms', goal: ['ratio', '<=', 0.75] });
  report({ figure: 'host process PSS after load (ref: MiniBrowser)', ours: hostMemory[0].pss, reference: miniMemory[0].pss, unit: 'MiB', goal: ['ours', '<=', 60] });
  report({ figure: 'all processes PSS after load (ref: MiniBrowser)', ours: ht.pss, reference: mt.pss, unit: 'MiB', goal: ['ours', '<=', 200] });

  // The program starts signed out (fresh data directory): its first screen is the sign-in form.
  const staticArgs = ['--enable-write-console-messages-to-stdout=true', `${pageUrl.slice(0, -1)}${StaticFormPath}`];
  const hostForm = [];
  const miniForm = [];
  for (let i = 0; i < runs; i++) {
    hostForm.push((await launch(opts.bin, [], hostEnv, false, FirstScreenMarker)).ms);
    miniForm.push((await launch(MiniBrowser, staticArgs, baseEnv, false, FirstScreenMarker)).ms);
  }
  const hf = median(hostForm);
  const mf = median(miniForm);
  console.log(`\nexec to the sign-in form ready for input, median of ${runs} runs:`);
  console.log(`  quorble-desktop                    ${hf.toFixed(0)} ms  (${hostForm.map((v) => v.toFixed(0)).join(' ')})`);
  console.log(`  MiniBrowser, static copy of form   ${mf.toFixed(0)} ms  (${miniForm.map((v) => v.toFixed(0)).join(' ')})`);
  console.log(`  ratio                              ${(hf / mf).toFixed(2)}`);
  report({ figure: 'exec to sign-in form vs MiniBrowser, static copy', ours: hf, reference: mf, unit: 'ms', goal: ['ratio', '<=', 1.1] });
} finally {
  server.close();
  xvfb.kill('SIGTERM');
  rmSync(dataHome, { recursive: true, force: true });
}
