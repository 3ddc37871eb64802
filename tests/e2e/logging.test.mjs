import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const STAMP = '\\[\\d{4}-\\d{2}-\\d{2}\\]\\[\\d{2}:\\d{2}:\\d{2}\\]';
const webLine = (level, message) =>
  new RegExp(`^${STAMP}\\[quorble_desktop_lib\\]\\[${level}\\] \\[web\\] ${escape(message)}$`, 'm');

describe("the client's log through the bridge", { timeout: 120_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;

  before(async () => {
    const display = await startDisplay(cleanup);
    quorble = await launchQuorble(display, cleanup);
  });
  after(() => cleanup.run());

  it('writes a warning to the log file and leaves out a debug record', async () => {
    const quiet = `debug record ${randomUUID()}`;
    const loud = `warning record ${randomUUID()}`;
    // js_log runs synchronously in call order: once the warning is in the file, the debug record
    // would have been too.
    assert.deepEqual(await quorble.invoke('js_log', { level: 'debug', message: quiet }), { ok: true, value: null });
    assert.deepEqual(await quorble.invoke('js_log', { level: 'warn', message: loud }), { ok: true, value: null });

    const log = await waitFor('the warning in the log file', async () => {
      const text = await quorble.logText();
      return webLine('WARN', loud).test(text) ? text : undefined;
    });
    assert.ok(!log.includes(quiet), 'a debug record reached the log');
  });

  it('refuses a record without a message', async () => {
    const outcome = await quorble.invoke('js_log', { level: 'warn' });
    assert.equal(outcome.ok, false);
    assert.equal(outcome.type, 'string');
    assert.match(outcome.error, /message/);
  });
});
