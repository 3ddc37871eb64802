// A host that crashes or is killed takes its local model server with it: llama-server runs in a
// process group of its own, and a server left behind would hold a model's memory with nobody to
// stop it.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { placeModel } from './lib/local-ai.mjs';
import { Cleanup, findProcesses, isAlive, stopProcess, waitFor } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

const MODEL = { id: 'llama-3.1-8b', fileName: 'llama-3.1-8b-instruct-q4_k_m.gguf', sizeBytes: 4920739232 };

/** Processes whose command line holds `text` (the model path only the server started here was given). */
function processesWith(text) {
  return findProcesses(async (pid) => (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0').includes(text));
}

describe('a killed host', { timeout: 180_000 }, () => {
  const cleanup = new Cleanup();
  let display;

  before(async () => {
    display = await startDisplay(cleanup);
  });
  after(() => cleanup.run());

  it('leaves no llama-server behind after kill -9', async () => {
    const dirs = await privateDirs(cleanup);
    const modelPath = await placeModel(dirs, MODEL.fileName, MODEL.sizeBytes);
    const quorble = await launchQuorble(display, cleanup, { dirs });
    const started = await quorble.invoke('llm_start', { modelId: MODEL.id, modelPath });
    assert.equal(started.ok, true, JSON.stringify(started));
    const server = started.value.pid;
    assert.deepEqual(await processesWith(modelPath), [server]);
    // Should the program fail to take it along, the test must not leave it running either.
    cleanup.add(() => stopProcess(server));

    process.kill(quorble.pid, 'SIGKILL');
    await waitFor('the program to end', () => !isAlive(quorble.pid));
    // The kernel ends the server as its parent goes; the bound only keeps a failure from hanging.
    await waitFor('llama-server to end', () => !isAlive(server), { timeoutMs: 10_000 });
  });
});
