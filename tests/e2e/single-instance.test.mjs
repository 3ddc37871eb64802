// One program at a time: a second start on the same data directory brings the running program's
// window forward, where it was, and ends with 0 without running a second host. A running program
// that does not answer does not hang the second start: it says so and ends with an error.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { startDisplay } from './lib/display.mjs';
import { Child, Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';

const PLACE = { x: 150, y: 120, width: 900, height: 560 };

describe('one program at a time', { timeout: 180_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let quorble;
  let windowId;

  before(async () => {
    display = await startDisplay(cleanup);
    quorble = await launchQuorble(display, cleanup);
    windowId = await quorble.mainWindow();
  });
  after(() => cleanup.run());

  async function startAgain() {
    const second = cleanup.track(new Child(quorble.binary, [], { env: quorble.env }));
    return second.exited;
  }

  function startAgainWatched() {
    return cleanup.track(new Child(quorble.binary, [], { env: quorble.env }));
  }

  it('brings the hidden window back where it was from a second start, which ends with 0', async () => {
    await display.tools.setGeometry(windowId, PLACE);
    await waitFor('the window at its place', async () => {
      const g = await display.tools.windowGeometry(windowId);
      return g.x === PLACE.x && g.y === PLACE.y && g.width === PLACE.width;
    });
    await quorble.invoke('window.close');
    await waitFor('the window to be hidden', async () => (await display.tools.mapState(windowId)) === 'IsUnMapped');

    assert.deepEqual(await startAgain(), { code: 0, signal: null });
    await waitFor('the window to be shown and focused', async () =>
      (await display.tools.mapState(windowId)) === 'IsViewable' && (await display.tools.activeWindow()) === windowId,
    );
    assert.deepEqual(await display.tools.windowGeometry(windowId), PLACE);
    // Still the one program with its one window.
    assert.equal(await quorble.mainWindow(), windowId);
    assert.deepEqual(await quorble.pageState(), { origin: 'quorble://app', rendered: true, host: true });
  });

  it('leaves the running program alone when started again while its window shows', async () => {
    assert.deepEqual(await startAgain(), { code: 0, signal: null });
    assert.equal(quorble.alive(), true);
    assert.equal(await display.tools.mapState(windowId), 'IsViewable');
  });

  it('ends a second start with an error naming the running program when that one hangs', async () => {
    // Stopped, the program still has its socket: the second start reaches it and gets no answer.
    process.kill(quorble.pid, 'SIGSTOP');
    try {
      const second = startAgainWatched();
      const ended = await Promise.race([second.exited, sleep(20_000).then(() => 'still waiting')]);
      assert.notEqual(ended, 'still waiting', 'the second start hangs with the first');
      assert.equal(ended.signal, null);
      assert.notEqual(ended.code, 0);
      // The pipe may still hold the last lines when the exit is seen.
      await waitFor('the explanation', () => second.stderr.includes('then start Quorble again'));
      assert.match(second.stderr, /Another Quorble is running but is not answering/);
      assert.match(second.stderr, new RegExp(`"kill ${quorble.pid}"`));
    } finally {
      process.kill(quorble.pid, 'SIGCONT');
    }
    // Going again, it answers the next start as before.
    assert.deepEqual(await startAgain(), { code: 0, signal: null });
  });
});
