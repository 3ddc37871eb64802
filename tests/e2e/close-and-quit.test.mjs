import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, isAlive, waitFor } from './lib/processes.mjs';
import { APP_ORIGIN, launchQuorble } from './lib/quorble.mjs';

// Each case needs a visible window to close, and nothing the page may call shows it again:
// every case starts its own program on the shared display.
describe('closing the window and quitting', { timeout: 180_000 }, () => {
  const cleanup = new Cleanup();
  let display;

  before(async () => {
    display = await startDisplay(cleanup);
  });
  after(() => cleanup.run());

  async function launched() {
    const programCleanup = new Cleanup();
    cleanup.add(() => programCleanup.run());
    const quorble = await launchQuorble(display, programCleanup);
    return { quorble, windowId: await quorble.mainWindow() };
  }

  async function assertHiddenAndRunning(quorble, windowId) {
    await waitFor('the window to be unmapped', async () => (await display.tools.mapState(windowId)) === 'IsUnMapped');
    assert.equal(quorble.alive(), true);
    assert.deepEqual(await quorble.invoke('window.is_visible'), { ok: true, value: false });
    // The page is still loaded and answers.
    assert.deepEqual(await quorble.pageState(), { origin: APP_ORIGIN, rendered: true, host: true });
  }

  const closeRequests = [
    {
      from: 'the page',
      close: ({ quorble }) =>
        quorble.executeAsync(`
          const done = arguments[0];
          window.__QUORBLE__.window.getCurrent().close().then(() => done('closed'), done);`),
    },
    { from: 'the window manager', close: ({ windowId }) => display.tools.requestClose(windowId) },
  ];

  for (const { from, close } of closeRequests) {
    it(`hides the window on a close request from ${from} and keeps running`, async () => {
      const { quorble, windowId } = await launched();
      assert.equal(await display.tools.mapState(windowId), 'IsViewable');
      await close({ quorble, windowId });
      await assertHiddenAndRunning(quorble, windowId);
    });
  }

  it('ends the program when the page asks it to exit', async () => {
    const { quorble } = await launched();
    // The answer may not make it back before the process is gone.
    await quorble.invoke('process.exit', { code: 0 }).catch(() => undefined);
    await waitFor('the program to end', () => !isAlive(quorble.pid));
  });

  it('ends the program when its automation session ends', async () => {
    const { quorble } = await launched();
    await quorble.session.delete();
    await waitFor('the program to end', () => !isAlive(quorble.pid));
  });
});
