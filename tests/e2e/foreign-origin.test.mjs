import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { servePages } from './lib/http-server.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { APP_ORIGIN, launchQuorble, privateDirs } from './lib/quorble.mjs';
import { urlOpener } from './lib/url-opener.mjs';

// What a page of another origin can see of the host, and what becomes of a request it forges in the
// shape the page bridge uses. Runs as that page's own script.
const PROBE = `
  window.probe = (marker) => {
    const seen = {
      bridge: typeof window.__QUORBLE__,
      marker: typeof window.__QUORBLE_INTERNALS__,
      webkit: typeof window.webkit,
      relay: typeof window.quorbleRelay,
    };
    try {
      seen.parent = typeof window.parent.__QUORBLE__;
    } catch (error) {
      seen.parent = error.name;
    }
    let answered = false;
    document.addEventListener('quorble:response', () => { answered = true; });
    const forged = JSON.stringify({ id: 1, name: 'js_log', args: { level: 'warn', message: marker } });
    document.dispatchEvent(new CustomEvent('quorble:request', { detail: forged }));
    window.dispatchEvent(new CustomEvent('quorble:request', { detail: forged }));
    seen.answered = () => answered;
    return seen;
  };`;

const page = (body) =>
  `<!doctype html><html><head><title>elsewhere</title><script>${PROBE}</script></head><body>${body}</body></html>`;

const NOTHING = { bridge: 'undefined', marker: 'undefined', webkit: 'undefined', relay: 'undefined' };

describe('pages of another origin', { timeout: 120_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let origin;
  let opener;

  before(async () => {
    origin = await servePages(
      {
        '/': page('<p>another site</p>'),
        '/frame': page(`<script>
          const seen = window.probe(new URLSearchParams(location.search).get('marker'));
          // Give a forged request every chance to be answered before reporting.
          setTimeout(() => {
            const { answered, ...rest } = seen;
            window.parent.postMessage({ probe: { ...rest, answered: answered() } }, '*');
          }, 0);
        </script>`),
      },
      cleanup,
    );
    const display = await startDisplay(cleanup);
    const dirs = await privateDirs(cleanup);
    opener = urlOpener(dirs);
    quorble = await launchQuorble(display, cleanup, { dirs, env: opener.env });
  });
  after(() => cleanup.run());

  // A forged call would be a js_log warning; once a later genuine warning is in the file, an earlier
  // forged one would be too.
  async function assertNotLogged(marker) {
    const proof = `genuine ${randomUUID()}`;
    assert.deepEqual(await quorble.invoke('js_log', { level: 'warn', message: proof }), { ok: true, value: null });
    const log = await waitFor('the genuine record', async () => {
      const text = await quorble.logText();
      return text.includes(proof) ? text : undefined;
    });
    assert.ok(!log.includes(marker), 'a forged request reached a desktop command');
  }

  it('never lets a page of another origin take the window', async () => {
    const openedBefore = await opener.opened();
    await quorble.navigate(`${origin}/`).catch(() => undefined);
    await waitFor('the browser to be asked instead', async () => (await opener.opened()).length > openedBefore.length);
    assert.deepEqual(await quorble.pageState(), { origin: APP_ORIGIN, rendered: true, host: true });
  });

  it('gives an http frame inside the app page no way to the host', async () => {
    const marker = `forged frame ${randomUUID()}`;
    const seen = await quorble.executeAsync(`
      const [src, done] = arguments;
      window.addEventListener('message', (event) => { if (event.data && event.data.probe) done(event.data.probe); });
      const frame = document.createElement('iframe');
      frame.src = src;
      document.body.appendChild(frame);`, [`${origin}/frame?marker=${encodeURIComponent(marker)}`]);
    // The frame may not read across origins into the app page either.
    assert.deepEqual(seen, { ...NOTHING, parent: 'SecurityError', answered: false });
    assert.equal((await quorble.pageState()).host, true);
    await assertNotLogged(marker);
  });
});
