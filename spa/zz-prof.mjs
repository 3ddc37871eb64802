import { launchBrowser } from '/work/wt-22c/spa/e2e/lib/browser.mjs';
import { serveFixturePage } from '/work/wt-22c/spa/e2e/lib/fixture-pages.mjs';
const fixture = await serveFixturePage('message-text');
const running = await launchBrowser();
try {
  const context = await running.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on('console', (m) => console.log('console:', m.text()));
  await page.goto(`${fixture.url}?show=one`);
  await page.waitForFunction(() => typeof window.__showMessage === 'function' && document.querySelectorAll('.message-text__plain').length === 0);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  for (const text of [process.argv[2] === 'plain' ? 'lorem ipsum dolor sit amet '.repeat(1500) : '['.repeat(20000) + ']'.repeat(20000)]) {
    await cdp.send('Profiler.start');
    await page.evaluate((t) => window.__showMessage(t), text);
    await page.waitForFunction(() => { const b = document.querySelector('[data-testid="message-under-test"]'); return b && !b.querySelector('[aria-busy="true"]') && !b.querySelector('.message-text__plain'); }, null, { timeout: 60000 });
    await page.waitForTimeout(300);
    const { profile } = await cdp.send('Profiler.stop');
    const self = new Map();
    const dt = profile.timeDeltas; const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    profile.samples.forEach((id, i) => { const n = byId.get(id); const k = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`; self.set(k, (self.get(k) ?? 0) + (dt[i] ?? 0) / 1000); });
    console.log([...self].sort((a, b) => b[1] - a[1]).slice(0, 15).map(([k, v]) => `${v.toFixed(1)}ms ${k}`).join('\n'));
  }
} finally { await running.close(); await fixture.stop(); }
