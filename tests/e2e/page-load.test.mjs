import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, isAlive, waitFor } from './lib/processes.mjs';
import { APP_ORIGIN, launchQuorble, privateDirs } from './lib/quorble.mjs';

describe('the client page', { timeout: 120_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let quorble;

  before(async () => {
    display = await startDisplay(cleanup);
    quorble = await launchQuorble(display, cleanup);
  });
  after(() => cleanup.run());

  it('is served under the app origin, and the client renders it and sees the desktop host', async () => {
    assert.deepEqual(await quorble.pageState(), { origin: APP_ORIGIN, rendered: true, host: true });
    assert.equal(await quorble.execute('return document.readyState;'), 'complete');
  });

  it('answers with the media type in the headers', async () => {
    const answers = await quorble.executeAsync(`
      const done = arguments[0];
      const typeOf = (url) => fetch(url).then((r) => [r.status, r.headers.get('content-type')], (e) => e.name);
      const script = document.querySelector('script[type="module"][src]').src;
      Promise.all([typeOf('/'), typeOf(script)]).then(done);`);
    const [page, script] = answers;
    assert.equal(page[0], 200);
    assert.match(page[1], /^text\/html/);
    assert.equal(script[0], 200);
    assert.match(script[1], /javascript/);
  });

  it('serves no host of the scheme but the app', async () => {
    // Stylesheets load across origins without CORS, so only the host check can refuse one.
    const answers = await quorble.executeAsync(`
      const done = arguments[0];
      const load = (href) => new Promise((resolve) => {
        const link = document.createElement('link');
        link.rel = 'stylesheet';
        link.onload = () => resolve('loaded');
        link.onerror = () => resolve('refused');
        link.href = href;
        document.head.appendChild(link);
      });
      const sheet = new URL(document.querySelector('link[rel="stylesheet"]').href);
      Promise.all([load(sheet.href + '?again'), load('quorble://elsewhere' + sheet.pathname)]).then(done);`);
    assert.deepEqual(answers, ['loaded', 'refused']);
  });

  it('keeps out scripts from elsewhere and connections beyond the service and loopback', async () => {
    const seen = await quorble.executeAsync(`
      const done = arguments[0];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      const policy = fetch('/').then((r) => r.headers.get('content-security-policy'));
      const script = new Promise((resolve) => {
        const element = document.createElement('script');
        element.onload = () => resolve('ran');
        element.onerror = () => resolve('refused');
        element.src = 'https://scripts.invalid/x.js';
        document.head.appendChild(element);
      });
      const far = fetch('https://elsewhere.invalid/').then(() => 'connected', () => 'refused');
      Promise.all([policy, script, far]).then(([policy, script, far]) => done({ policy, script, far, violations }));`);
    assert.match(seen.policy, /script-src 'self'/);
    assert.equal(seen.script, 'refused');
    assert.equal(seen.far, 'refused');
    // Refused by the policy itself, before any name was looked up.
    assert.deepEqual(seen.violations.sort(), ['connect-src', 'script-src-elem']);
  });

  it("answers the bridge's app helpers", async () => {
    const app = await quorble.executeAsync(`
      const done = arguments[0];
      const app = window.__QUORBLE__.app;
      Promise.all([app.getName(), app.getVersion()]).then(done, (e) => done(String(e)));`);
    assert.equal(app[0], 'Quorble');
    assert.match(app[1], /^\d+\.\d+\.\d+$/);
  });

  it('answers concurrent calls, on the main thread or a worker, each to its own caller', async () => {
    const answers = await quorble.executeAsync(`
      const done = arguments[0];
      const bridge = window.__QUORBLE__;
      const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
      Promise.all([
        settle(bridge.invoke('llm_stop')),            // runs on a worker
        settle(bridge.invoke('app.name')),
        settle(bridge.invoke('llm_status')),
        settle(bridge.invoke('window.set_size')),
        settle(bridge.invoke('app.identifier')),
      ]).then(done);`);
    // What stopping answers is the model server's business; that it answers this caller is ours.
    const [stopped, ...rest] = answers;
    assert.ok('value' in stopped || String(stopped.error).startsWith('llm_stop'), JSON.stringify(stopped));
    assert.deepEqual(rest, [
      { value: 'Quorble' },
      { value: { running: false, port: null, model_id: null, ctx: null, memory_bytes: null } },
      { error: 'window.set_size not allowed' },
      { value: 'com.quorble.desktop' },
    ]);
  });

  it('keeps the bridge globals fixed', async () => {
    const result = await quorble.execute(`
      const before = window.__QUORBLE__;
      try { window.__QUORBLE__ = {}; } catch {}
      try { delete window.__QUORBLE_INTERNALS__; } catch {}
      return {
        same: window.__QUORBLE__ === before,
        marker: typeof window.__QUORBLE_INTERNALS__,
        frozen: Object.isFrozen(window.__QUORBLE__),
        webkit: typeof window.webkit,
      };`);
    assert.deepEqual(result, { same: true, marker: 'object', frozen: true, webkit: 'undefined' });
  });

  it('answers any client address with the client page, bridge included', async () => {
    await quorble.navigate(`${APP_ORIGIN}/chat/some-conversation`);
    const page = await quorble.execute(`return {
      path: location.pathname,
      type: document.contentType,
      marker: '__QUORBLE_INTERNALS__' in window,
      client: document.querySelectorAll('script[type="module"]').length > 0,
    };`);
    assert.deepEqual(page, { path: '/chat/some-conversation', type: 'text/html', marker: true, client: true });
  });

  it('keeps localStorage from one run to the next', async () => {
    const dirs = await privateDirs(cleanup);
    const value = randomUUID();
    const first = new Cleanup();
    try {
      const run = await launchQuorble(display, first, { dirs });
      await run.execute(`localStorage.setItem('e2e-persistence', arguments[0]);`, [value]);
      // Quit the way a user does: ending the session instead would let WebKitWebDriver kill the
      // program before its web view has written the storage out.
      await run.invoke('process.exit', { code: 0 }).catch(() => undefined);
      await waitFor('the first run to end', () => !isAlive(run.pid));
    } finally {
      await first.run();
    }
    const second = new Cleanup();
    try {
      const run = await launchQuorble(display, second, { dirs });
      assert.equal(await run.execute(`return localStorage.getItem('e2e-persistence');`), value);
    } finally {
      await second.run();
    }
  });
});
