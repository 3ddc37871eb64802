// A page whose web process ends (a crash, killed here) is loaded again with the user still signed in
// and a short notice; when it ends again right after that, a native bar offers "Reload" instead of
// loading it in a loop.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Page, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { APP_ORIGIN, launchQuorble } from './lib/quorble.mjs';

const ENDED = "[web] the page's process ended (it crashed); loading the app page again";
const ENDED_AGAIN = "[web] the page's process ended again right after a reload (it crashed); waiting for the user to reload";
// The native bar sits above the page; its "Reload" button is left of the bar's close button.
const RELOAD_BUTTON_AT = { x: 1195, y: 24 };
// Set to a directory to keep pictures of the window for a look.
const SHOTS = process.env.QUORBLE_E2E_SHOTS;

describe('a page whose process ends', { timeout: 300_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let quorble;
  let windowId;

  before(async () => {
    await startStandInService(cleanup);
    display = await startDisplay(cleanup);
    // Attached: the driver's session ends with the web process, the program does not.
    quorble = await launchQuorble(display, cleanup, { attach: true });
    windowId = await quorble.mainWindow();
    await signIn(quorble, new Page(quorble));
  });
  after(() => cleanup.run());

  const occurrences = async (line) => (await quorble.logText()).split(line).length - 1;
  const shot = async (name) => SHOTS && display.tools.screenshot(windowId, join(SHOTS, `${name}.png`));

  async function endWebProcesses() {
    const pids = await waitFor('a web process', async () => {
      const found = await quorble.webProcesses();
      return found.length > 0 ? found : undefined;
    });
    for (const pid of pids) process.kill(pid, 'SIGKILL');
  }

  async function markDocument() {
    await quorble.clientReady();
    await quorble.execute('window.__recoveryMark = 1;');
  }

  async function assertBackSignedIn(path) {
    await quorble.renewSession();
    const state = await waitFor('the app page again, with the host', async () => {
      const s = await quorble.clientReady();
      const mark = await quorble.execute('return window.__recoveryMark ?? null;');
      return s.host && mark === null ? s : undefined;
    }, { timeoutMs: 60_000 });
    assert.equal(state.origin, APP_ORIGIN);
    assert.notEqual(await quorble.execute("return localStorage.getItem('kc_access_token');"), null);
    await waitFor(`the signed-in page ${path ?? ''}`, async () => {
      const at = await quorble.execute('return location.pathname;');
      return !at.startsWith('/login') && (path === undefined || at === path);
    });
  }

  it('offers "Reload" when the page ends again right after it was loaded again', async () => {
    await markDocument();
    await endWebProcesses();
    await waitFor('the first end in the log', async () => (await occurrences(ENDED)) === 1);
    await quorble.renewSession();
    await markDocument();
    await endWebProcesses();
    await waitFor('the second end in the log', async () => (await occurrences(ENDED_AGAIN)) === 1);
    await shot('ended-again');
    assert.equal(await occurrences(ENDED), 1, 'the page was loaded again in a loop');

    await display.tools.pointer([
      'mousemove', '--window', String(windowId), String(RELOAD_BUTTON_AT.x), String(RELOAD_BUTTON_AT.y), 'click', '1',
    ]);
    await assertBackSignedIn();
    assert.equal(await occurrences(ENDED), 1);
  });

  it('loads the page it showed again, signed in, with a notice', async () => {
    await quorble.navigate(`${APP_ORIGIN}/profile/local-models`);
    const path = await waitFor('the local models page', async () => {
      const at = await quorble.execute('return location.pathname;');
      return at === '/profile/local-models' ? at : undefined;
    });
    await markDocument();
    const before = await occurrences(ENDED);
    await endWebProcesses();
    await waitFor('the end in the log', async () => (await occurrences(ENDED)) === before + 1);
    await shot('reloaded');
    await assertBackSignedIn(path);
  });
});
