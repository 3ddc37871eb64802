import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { copyFile, mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { totalmem, tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Page, REPO, TEST_MODEL, modelsDir, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';

const { startModelHub } = await import(join(REPO, 'tools/model-hub/server.mjs'));

const DESKTOP_MODELS = ['qwen2.5-7b', 'mistral-7b-v0.3', 'llama-3.1-8b', 'qwen2.5-coder-7b', 'phi-4'];
const GIB = 1024 ** 3;
// Slow enough that the transfer is still running when the test pauses it.
const HUB_RATE = 150_000;

// A desktop catalog entry, downloaded from the loopback hub instead of the public one.
const MODEL = {
  id: 'qwen2.5-7b',
  fileName: 'qwen2.5-7b-instruct-q4_k_m.gguf',
  remoteFile: 'Qwen2.5-7B-Instruct-Q4_K_M.gguf',
  hubPath: '/bartowski/Qwen2.5-7B-Instruct-GGUF/resolve/main/Qwen2.5-7B-Instruct-Q4_K_M.gguf',
};

// Starts a download through the bridge and keeps its outcome and progress events on the page.
const START_DOWNLOAD = `
  const [args, done] = arguments;
  const bridge = window.__QUORBLE__;
  window.__e2eDownload ??= { events: [], outcomes: [] };
  const state = window.__e2eDownload;
  const listening = state.unlisten
    ? Promise.resolve()
    : bridge.listen('download-progress', (e) => state.events.push(e.payload)).then((u) => { state.unlisten = u; });
  listening.then(() => {
    const index = state.outcomes.length;
    state.outcomes.push(null);
    bridge.invoke('download_start', args).then(
      (value) => { state.outcomes[index] = { ok: true, value }; },
      (error) => { state.outcomes[index] = { ok: false, error: String(error) }; });
    done(index);
  }, (error) => done(String(error)));`;

describe('local models in the desktop program', { timeout: 300_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let page;
  let hub;
  let served;

  before(async () => {
    const display = await startDisplay(cleanup);
    await startStandInService(cleanup);
    const hubDir = await mkdtemp(join(tmpdir(), 'quorble-hub-'));
    cleanup.add(() => rm(hubDir, { recursive: true, force: true }));
    await copyFile(TEST_MODEL, join(hubDir, MODEL.remoteFile));
    served = await readFile(join(hubDir, MODEL.remoteFile));
    hub = await startModelHub({ dir: hubDir, rate: HUB_RATE });
    cleanup.add(() => hub.close());
    quorble = await launchQuorble(display, cleanup);
    page = new Page(quorble);
    await signIn(quorble, page);
  });
  after(() => cleanup.run());

  const openModelsScreen = async () => {
    await quorble.open('quorble://app/profile/local-models');
    await waitFor('the local models screen', () => page.exists('[data-testid="local-models-screen"]'));
    // The statuses come from the host: wait until every card has one.
    return waitFor('the model cards', async () => {
      const cards = await quorble.execute(`return [...document.querySelectorAll('[data-testid^="local-model-card-"]')]
        .map((card) => ({ id: card.dataset.testid.slice('local-model-card-'.length), status: card.dataset.status }));`);
      return cards.length > 0 && cards.every((card) => card.status) ? cards : undefined;
    });
  };

  it('lists the five desktop models, none installed, with the machine memory deciding which fit', async () => {
    const cards = await openModelsScreen();
    assert.deepEqual(cards.map((card) => card.id).sort(), [...DESKTOP_MODELS].sort());
    assert.ok(cards.every((card) => card.status === 'idle'), JSON.stringify(cards));

    const ram = await quorble.invoke('system_total_ram');
    assert.equal(ram.ok, true, JSON.stringify(ram));
    // The host reports this machine's memory, as the kernel does.
    assert.ok(Math.abs(ram.value - totalmem()) <= 64 * 1024 * 1024, `${ram.value} vs ${totalmem()}`);
    const haveGb = Math.floor(ram.value / GIB);

    // phi-4 needs 16 GB; the 7-8B models need 8 GB. The page decides from the host's figure.
    const shown = await quorble.execute(`return Object.fromEntries(arguments[0].map((id) => {
        const card = document.querySelector('[data-testid="local-model-card-' + id + '"]');
        return [id, {
          needs: card.querySelector('[data-testid="local-model-chip-needs"]')?.textContent ?? null,
          disabled: card.querySelector('[data-testid="local-model-action-' + id + '"]')?.disabled ?? null,
        }];
      }));`, [DESKTOP_MODELS]);
    for (const id of DESKTOP_MODELS) {
      const minGb = id === 'phi-4' ? 16 : 8;
      const fits = haveGb >= minGb;
      assert.deepEqual(shown[id], { needs: fits ? null : `Needs ${minGb} GB`, disabled: !fits }, id);
    }

    if (haveGb < 16) {
      // The detail sheet names the memory of this machine.
      await page.click('[data-testid="local-model-card-phi-4"] .lm-card__main');
      await waitFor('the detail sheet', () => page.exists('[data-testid="local-model-detail-needs-ram"]'));
      assert.equal(
        await page.text('[data-testid="local-model-detail-needs-ram"]'),
        `Needs 16 GB RAM — this device has ${haveGb} GB.`,
      );
    }
  });

  it('downloads from a model hub, pauses, resumes with a range request and completes verified', async () => {
    const digest = createHash('sha256').update(served).digest('hex');
    const args = {
      modelId: MODEL.id,
      url: `${hub.url}${MODEL.hubPath}`,
      fileName: MODEL.fileName,
      totalBytes: served.length,
      sha256: digest,
    };
    const first = await quorble.executeAsync(START_DOWNLOAD, [args]);
    assert.equal(first, 0);

    // Progress arrives while the transfer runs.
    const before = await waitFor('progress events', async () => {
      const events = await quorble.execute(`return window.__e2eDownload.events;`);
      const mine = events.filter((e) => e.model_id === MODEL.id && e.bytes_written > 0);
      return mine.length >= 2 ? mine : undefined;
    });
    assert.ok(before.every((e) => e.total_bytes === served.length), JSON.stringify(before.at(-1)));
    assert.ok(before.at(-1).bytes_written > before[0].bytes_written, 'the written bytes grow');

    const pause = await quorble.invoke('download_pause', { modelId: MODEL.id });
    assert.equal(pause.ok, true, JSON.stringify(pause));
    const paused = await waitFor('the download to stop', () => quorble.execute(`return window.__e2eDownload.outcomes[0];`));
    assert.deepEqual(paused, { ok: true, value: { kind: 'paused' } });

    // What was written so far stays on disk, beside where the model will go.
    const partSize = (await stat(join(modelsDir(quorble.dirs), `${MODEL.fileName}.part`))).size;
    const status = await quorble.invoke('download_status', { fileName: MODEL.fileName, totalBytes: served.length });
    assert.equal(status.ok, true, JSON.stringify(status));
    assert.equal(status.value.status, 'paused');
    assert.ok(status.value.bytes_written > 0 && status.value.bytes_written < served.length, JSON.stringify(status.value));
    assert.equal(status.value.bytes_written, partSize);

    // The models screen, in a fresh page, shows the model as paused, with its progress bar.
    const cards = await openModelsScreen();
    assert.equal(cards.find((card) => card.id === MODEL.id)?.status, 'paused');
    assert.match(
      await page.text(`[data-testid="local-model-card-${MODEL.id}"] [data-testid="local-model-progress-status"]`),
      /paused/,
    );

    const requestsBefore = hub.requests.length;
    const second = await quorble.executeAsync(START_DOWNLOAD, [{ ...args, resume: true }]);
    assert.equal(second, 0);
    const done = await waitFor(
      'the download to complete',
      () => quorble.execute(`return window.__e2eDownload.outcomes[0];`),
      { timeoutMs: 120_000 },
    );
    assert.equal(done.ok, true, JSON.stringify(done));
    assert.equal(done.value.kind, 'completed');

    // The transfer went on from where it stopped.
    const resumed = hub.requests.slice(requestsBefore).filter((r) => r.method === 'GET');
    assert.ok(resumed.length >= 1, JSON.stringify(hub.requests));
    assert.equal(resumed[0].range, `bytes=${status.value.bytes_written}-`);

    const file = await readFile(join(modelsDir(quorble.dirs), MODEL.fileName));
    assert.equal(createHash('sha256').update(file).digest('hex'), digest);
    const after = await quorble.invoke('download_status', { fileName: MODEL.fileName, totalBytes: served.length });
    assert.equal(after.value.status, 'installed');
  });
});
