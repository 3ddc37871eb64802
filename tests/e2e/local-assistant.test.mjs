import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { ACCOUNT, Page, placeModel, SERVICE_ORIGIN, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

// The stand-in's local assistant ("Local Qwen" in "On my machine") names this catalog model; the
// small test model stands in for it, padded to the catalog size.
const MODEL = { id: 'qwen2.5-7b', fileName: 'qwen2.5-7b-instruct-q4_k_m.gguf', sizeBytes: 4683074240 };
const ANSWER_TIMEOUT_MS = 180_000;

async function control(path, init = {}) {
  const response = await fetch(`${SERVICE_ORIGIN}/__control${path}`, { headers: { 'Content-Type': 'application/json' }, ...init });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.json();
}

async function chatId(name) {
  const form = new URLSearchParams({ grant_type: 'password', client_id: 'quorble-api', username: ACCOUNT.email, password: ACCOUNT.password, scope: 'openid' });
  const { access_token: token } = await (await fetch(`${SERVICE_ORIGIN}/auth/realms/quorble/protocol/openid-connect/token`, { method: 'POST', body: form })).json();
  const chats = (await (await fetch(`${SERVICE_ORIGIN}/app/api/v1/chat/groups`, { headers: { Authorization: `Bearer ${token}` } })).json()).data;
  return chats.find((c) => c.name === name).id;
}

describe('a local assistant answering in a service chat', { timeout: 600_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let page;

  const completions = async () => (await control('/local-completions')).completions;

  const send = async (text) => {
    await page.type('[data-testid="composer-field"]', text);
    await page.click('[data-testid="composer-send"]');
  };

  before(async () => {
    const display = await startDisplay(cleanup);
    await startStandInService(cleanup);
    const dirs = await privateDirs(cleanup);
    await placeModel(dirs, MODEL.fileName, MODEL.sizeBytes);
    quorble = await launchQuorble(display, cleanup, { dirs });
    page = new Page(quorble);
    cleanup.add(() => quorble.invoke('llm_stop').catch(() => undefined));
    await signIn(quorble, page);
    await quorble.open(`quorble://app/chat?id=${await chatId('On my machine')}`);
    await waitFor('the composer', () => page.exists('[data-testid="composer-field"]'), { timeoutMs: 30_000 });
  });
  after(() => cleanup.run());

  it('stopped before its first token, the answer is reported as ended without output', async () => {
    // The model is not loaded yet: loading it takes far longer than pressing Stop.
    await send('Tell me about the sea.');
    await page.click('[data-testid="composer-stop"]');
    const [report] = await waitFor('the report', async () => {
      const seen = await completions();
      return seen.length === 1 ? seen : undefined;
    }, { timeoutMs: ANSWER_TIMEOUT_MS, intervalMs: 250 });
    assert.equal(report.response, '');
    assert.match(report.error ?? '', /no output/);
    await waitFor('the failed answer', () =>
      quorble.execute(`const blocks = document.querySelectorAll('[data-testid="message-block"]');
        return blocks[blocks.length - 1]?.querySelector('.message__error') !== null;`),
    );
  });

  it('writes the answer with the model on this machine and hands the text to the service', async () => {
    await send('Once upon a time there was a cat.');
    const report = await waitFor('the report', async () => {
      const seen = await completions();
      return seen.length === 2 ? seen[1] : undefined;
    }, { timeoutMs: ANSWER_TIMEOUT_MS, intervalMs: 250 });
    assert.equal(report.error ?? null, null);
    assert.ok(report.response.trim().length > 0, JSON.stringify(report));
    assert.equal(report.local_model_id, MODEL.id);
    assert.ok(Number.isInteger(report.tokens_used) && report.tokens_used > 0, JSON.stringify(report));
    // What the chat shows is what the service now holds.
    const shown = await waitFor('the answer on screen', async () => {
      const texts = await quorble.execute(
        `return [...document.querySelectorAll('[data-testid="message-answer"]')].map((a) => a.textContent);`,
      );
      return texts.find((t) => t.includes(report.response.trim().slice(0, 20)));
    });
    assert.ok(shown);
    // The model the answer loaded shows in the chat list as loaded, as one its own chat loads does.
    const facts = await waitFor('the loaded model in the chat list', () =>
      page.text(`[data-testid="local-models-group-${MODEL.id}"] [data-testid="loaded-model-facts"]`),
      { timeoutMs: 30_000, intervalMs: 250 });
    assert.match(facts, /^Loaded/);
    assert.equal(await page.exists(`[data-testid="local-models-group-${MODEL.id}"] [data-testid="loaded-model-eject"]`), true);
  });
});
