// A catalog download driven from the local models screen's own button, in the program built with
// its client pointed at a model hub stand-in on 127.0.0.1:8788 (quorble-desktop-testhub).

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
// Beside the default program, unless named outright. Set before the harness reads the binary.
const DEFAULT_BIN = resolve(process.env.QUORBLE_DESKTOP_BIN ?? join(HERE, '../../build/quorble-desktop'));
process.env.QUORBLE_DESKTOP_BIN = resolve(
  process.env.QUORBLE_DESKTOP_TESTHUB_BIN ?? join(dirname(DEFAULT_BIN), 'quorble-desktop-testhub'),
);

const { launchQuorble } = await import('./lib/quorble.mjs');
const { Page, REPO, signIn, startStandInService } = await import('./lib/local-ai.mjs');
const { startModelHub } = await import(join(REPO, 'tools/model-hub/server.mjs'));

// The origin the testhub program's client was built with.
const HUB_PORT = 8788;
// A desktop catalog entry; the hub answers its catalog address with a small file.
const MODEL = {
  id: 'qwen2.5-7b',
  fileName: 'qwen2.5-7b-instruct-q4_k_m.gguf',
  sizeBytes: 4683074240,
  remoteFile: 'Qwen2.5-7B-Instruct-Q4_K_M.gguf',
  hubPath: '/bartowski/Qwen2.5-7B-Instruct-GGUF/resolve/main/Qwen2.5-7B-Instruct-Q4_K_M.gguf',
};
// About ten seconds at the hub's rate: long enough to watch, pause and resume.
const SERVED_BYTES = 3_000_000;
const HUB_RATE = 300_000;

const CARD = `[data-testid="local-model-card-${MODEL.id}"]`;
const ACTION = `[data-testid="local-model-action-${MODEL.id}"]`;
const STATUS = `${CARD} [data-testid="local-model-progress-status"]`;

describe('a catalog download from the local models screen', { timeout: 300_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let page;
  let hub;

  before(async () => {
    const display = await startDisplay(cleanup);
    await startStandInService(cleanup);
    const hubDir = await mkdtemp(join(tmpdir(), 'quorble-hub-'));
    cleanup.add(() => rm(hubDir, { recursive: true, force: true }));
    await writeFile(join(hubDir, MODEL.remoteFile), randomBytes(SERVED_BYTES));
    hub = await startModelHub({ dir: hubDir, port: HUB_PORT, rate: HUB_RATE });
    cleanup.add(() => hub.close());
    quorble = await launchQuorble(display, cleanup);
    page = new Page(quorble);
    await signIn(quorble, page);
  });
  after(() => cleanup.run());

  const cardStatus = () => quorble.execute(`return document.querySelector(arguments[0])?.dataset.status ?? null;`, [CARD]);
  const gets = () => hub.requests.filter((r) => r.method === 'GET' && r.path === MODEL.hubPath);

  it('shows live progress with the time left, pauses, resumes with a range request and ends', async () => {
    await quorble.open('quorble://app/profile/local-models');
    await waitFor('the model card', async () => ((await cardStatus()) === 'idle' ? true : undefined));
    assert.equal(
      await quorble.execute(`return document.querySelector(arguments[0])?.disabled;`, [ACTION]),
      false,
      'this machine has too little memory for the model',
    );

    await page.click(ACTION);
    // The card's own progress, from the host's ticks: growing sizes and a time left at the measured speed.
    const running = await waitFor('progress with the time left', async () => {
      const labels = await quorble.execute(
        `const card = document.querySelector(arguments[0]);
         const bar = card?.querySelector('[data-testid="local-model-progress"]');
         return bar ? { status: card.dataset.status, text: bar.textContent,
           left: bar.querySelector('[data-testid="local-model-progress-status"]').textContent } : null;`,
        [CARD],
      );
      return labels && / left$/.test(labels.left) ? labels : undefined;
    });
    assert.equal(running.status, 'downloading', JSON.stringify(running));
    // The host sizes the transfer by what the hub sends: a few MB at a few hundred kB/s.
    assert.match(running.left, /^\d{1,2}% · (\d+s|\d+ min) left$/);
    assert.equal(gets().length, 1, JSON.stringify(hub.requests));
    assert.equal(gets()[0].range, null);

    await page.click(ACTION);
    await waitFor('the paused card', async () => ((await cardStatus()) === 'paused' ? true : undefined));
    assert.match(await page.text(STATUS), /^\d{1,2}% · paused$/);
    const status = await quorble.invoke('download_status', { fileName: MODEL.fileName, totalBytes: MODEL.sizeBytes });
    assert.equal(status.ok, true, JSON.stringify(status));
    assert.equal(status.value.status, 'paused', JSON.stringify(status.value));
    const written = status.value.bytes_written;
    assert.ok(written > 0 && written < SERVED_BYTES, `paused after ${written} bytes`);

    await page.click(ACTION);
    // Straight after the card shows paused: the resume starts a new transfer from where it stopped.
    const resumed = await waitFor('the resumed request', () => gets()[1]);
    assert.equal(resumed.range, `bytes=${written}-`);
    // The served file is far smaller than the catalog's and its checksum differs: the transfer
    // runs to the end of what the hub has and the card ends in the error state.
    await waitFor('the end of the transfer', async () => ((await cardStatus()) === 'error' ? true : undefined), {
      timeoutMs: 120_000,
    });
    const error = await page.text(`[data-testid="local-model-error-${MODEL.id}"]`);
    // The transfer that failed was the resumed one; the host's reason follows in words.
    assert.equal(error, 'Resume failed');
    assert.equal(
      await page.text(`[data-testid="local-model-error-${MODEL.id}-reason"]`),
      'The downloaded file was damaged and has been deleted.',
    );
    assert.equal(await page.exists(`${CARD} [data-testid="local-model-progress"]`), false);
    assert.equal(gets().length, 2, JSON.stringify(hub.requests));
    const after = await quorble.invoke('download_status', { fileName: MODEL.fileName, totalBytes: MODEL.sizeBytes });
    assert.notEqual(after.value?.status, 'installed', JSON.stringify(after));
  });
});
