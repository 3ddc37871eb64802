import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

function hasEspeak() {
  try {
    execFileSync('espeak-ng', ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

describe('read aloud without a sound device', { timeout: 120_000, skip: !hasEspeak() && 'espeak-ng is not installed' }, () => {
  const cleanup = new Cleanup();
  let quorble;

  before(async () => {
    const display = await startDisplay(cleanup);
    const dirs = await privateDirs(cleanup);
    // Neither PulseAudio nor ALSA can be opened, whatever the machine has.
    const alsaConfig = join(dirname(dirs.data), 'empty-alsa.conf');
    await writeFile(alsaConfig, '');
    quorble = await launchQuorble(display, cleanup, {
      dirs,
      env: { PULSE_SERVER: `unix:${join(dirname(dirs.data), 'no-pulse-server')}`, ALSA_CONFIG_PATH: alsaConfig },
    });
  });
  after(() => cleanup.run());

  it('fails with the reason instead of answering as if it had been heard', async () => {
    const outcome = await quorble.invoke('tts_speak', { text: 'Hello', rate: 0, lang: null });
    assert.deepEqual(outcome, { ok: false, error: 'audio output failed: No such file or directory', type: 'string' });
  });
});
