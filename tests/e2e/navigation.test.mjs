// What the window shows: the app, and the pages of a desktop Google sign-in while one runs, through
// the stand-in service's real redirects. Links, new windows and other schemes never take the window
// away from the app: web addresses reach the system browser (a stand-in URL opener first on PATH),
// anything else is refused and logged.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { servePages } from './lib/http-server.mjs';
import { Page, SERVICE_ORIGIN, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { APP_ORIGIN, launchQuorble, privateDirs } from './lib/quorble.mjs';
import { urlOpener } from './lib/url-opener.mjs';

const TOKEN_KEY = 'kc_access_token';
// The native bar above a sign-in page: its "Back to Quorble" button sits at its left end.
const BACK_BUTTON_AT = { x: 60, y: 17 };

describe('what the window shows', { timeout: 300_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let quorble;
  let page;
  let opener;
  let elsewhere;
  let windowId;

  before(async () => {
    elsewhere = await servePages({ '/linked': '<p>another site</p>' }, cleanup);
    await startStandInService(cleanup);
    display = await startDisplay(cleanup);
    const dirs = await privateDirs(cleanup);
    opener = urlOpener(dirs);
    quorble = await launchQuorble(display, cleanup, { dirs, env: opener.env });
    page = new Page(quorble);
    windowId = await quorble.mainWindow();
  });
  after(() => cleanup.run());

  const location = () => quorble.execute('return { origin: location.origin, path: location.pathname, query: location.search };');
  const signedIn = () => quorble.execute(`return localStorage.getItem('${TOKEN_KEY}') !== null;`);

  describe('links, new windows and other schemes', () => {
    const cases = [
      { name: 'an http link', html: (o) => `<a id="case" href="${o}/linked">go</a>`, opens: (o) => `${o}/linked` },
      {
        name: 'a target=_blank link',
        html: (o) => `<a id="case" target="_blank" href="${o}/blank">go</a>`,
        opens: (o) => `${o}/blank`,
      },
      {
        name: 'window.open',
        html: () => '<button id="case">go</button>',
        wire: (o) => `document.getElementById('case').addEventListener('click', () => window.open('${o}/opened'));`,
        opens: (o) => `${o}/opened`,
      },
      { name: 'a mailto: link', html: () => '<a id="case" href="mailto:someone@example.org">go</a>', refused: 'mailto' },
      {
        name: 'a link of an unknown scheme',
        html: () => '<a id="case" href="quorblemobile://email-verified">go</a>',
        refused: 'quorblemobile',
      },
    ];

    for (const c of cases) {
      it(`keeps the app page for ${c.name}`, async () => {
        const mark = randomUUID();
        await quorble.execute(
          `window.__navigationMark = arguments[0];
           document.getElementById('case-holder')?.remove();
           const holder = document.createElement('div');
           holder.id = 'case-holder';
           holder.style.cssText = 'position:fixed;left:40%;top:40%;z-index:2147483647;background:#fff;padding:8px';
           holder.innerHTML = arguments[1];
           document.body.appendChild(holder);
           ${c.wire?.(elsewhere) ?? ''}`,
          [mark, c.html(elsewhere)],
        );
        const openedBefore = await opener.opened();
        await page.click('#case');

        if (c.opens) {
          const url = c.opens(elsewhere);
          await waitFor(`the browser to be asked for ${url}`, async () => (await opener.opened()).length > openedBefore.length);
          assert.deepEqual((await opener.opened()).slice(openedBefore.length), [url]);
        } else {
          const line = `[web] refused a navigation to a ${c.refused}: address`;
          await waitFor('the refusal in the log', async () => (await quorble.logText()).includes(line));
          assert.deepEqual(await opener.opened(), openedBefore);
        }
        // The same document, still with the host.
        assert.deepEqual(await quorble.pageState(), { origin: APP_ORIGIN, rendered: true, host: true });
        assert.equal(await quorble.execute('return window.__navigationMark ?? null;'), mark);
      });
    }
  });

  describe('desktop Google sign-in', () => {
    async function toGooglePage() {
      await quorble.open(`${APP_ORIGIN}/login`);
      await waitFor('the Google button', () =>
        quorble.execute(`
          const button = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Continue with Google'));
          button?.click();
          return Boolean(button);`),
      );
      await waitFor('the stand-in Google page', async () => (await location()).origin === SERVICE_ORIGIN);
    }

    async function assertBackAtLogin() {
      await waitFor('the login screen', async () => {
        const at = await location();
        return at.origin === APP_ORIGIN && at.path === '/login';
      });
      assert.equal((await quorble.pageState()).host, true);
      assert.equal(await signedIn(), false);
    }

    it('gives the Google page no way to the host', async () => {
      await toGooglePage();
      const marker = `forged ${randomUUID()}`;
      const seen = await quorble.execute(`
        const forged = JSON.stringify({ id: 1, name: 'js_log', args: { level: 'warn', message: arguments[0] } });
        document.dispatchEvent(new CustomEvent('quorble:request', { detail: forged }));
        return { bridge: typeof window.__QUORBLE__, marker: typeof window.__QUORBLE_INTERNALS__, webkit: typeof window.webkit };`,
        [marker]);
      assert.deepEqual(seen, { bridge: 'undefined', marker: 'undefined', webkit: 'undefined' });

      // Once a later genuine warning is in the log, a forged one would be too.
      await quorble.open(`${APP_ORIGIN}/login`);
      const proof = `genuine ${randomUUID()}`;
      assert.deepEqual(await quorble.invoke('js_log', { level: 'warn', message: proof }), { ok: true, value: null });
      const log = await waitFor('the genuine record', async () => {
        const text = await quorble.logText();
        return text.includes(proof) ? text : undefined;
      });
      assert.ok(!log.includes(marker), 'a forged request reached a desktop command');
    });

    it('gives the Google page no notification permission, which the app page holds', async () => {
      await toGooglePage();
      const asked = await quorble.executeAsync(`
        const done = arguments[arguments.length - 1];
        const before = Notification.permission;
        Notification.requestPermission().then((answer) => done({ before, answer }), (error) => done({ before, answer: String(error) }));`);
      assert.notEqual(asked.before, 'granted');
      assert.equal(asked.answer, 'denied');
      await quorble.open(`${APP_ORIGIN}/login`);
      assert.equal(await quorble.execute('return Notification.permission;'), 'granted');
    });

    it('lands on the login screen when the user cancels on the Google page', async () => {
      await toGooglePage();
      await page.click('button[name="cancel"]');
      await assertBackAtLogin();
    });

    it('lands on the login screen from "Back to Quorble"', async () => {
      await toGooglePage();
      await display.tools.pointer([
        'mousemove', '--window', String(windowId), String(BACK_BUTTON_AT.x), String(BACK_BUTTON_AT.y), 'click', '1',
      ]);
      await assertBackAtLogin();
    });

    it('lands on the login screen from Escape', async () => {
      await toGooglePage();
      await display.tools.activate(windowId);
      await display.tools.keys('Escape');
      await assertBackAtLogin();
    });

    it('ends signed in on the start screen through the service redirect', async () => {
      await toGooglePage();
      await page.click('button[value="ada@quorble.test"]');
      await waitFor('the signed-in start screen', async () => {
        const at = await location();
        return at.origin === APP_ORIGIN && !at.path.startsWith('/login') && (await signedIn());
      }, { timeoutMs: 30_000 });
      // The tokens left the address as soon as they were taken.
      assert.equal((await location()).query, '');
      assert.equal((await quorble.pageState()).host, true);
    });
  });
});
