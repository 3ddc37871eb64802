import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Page, placeModel, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

// A desktop catalog entry; the small test model stands in for it, padded to the catalog size.
const MODEL = { id: 'mistral-7b-v0.3', fileName: 'mistral-7b-instruct-v0.3-q4_k_m.gguf', sizeBytes: 4372812000 };
// Loading the model (the program starts llama-server) and answering: generous on a loaded machine.
const ANSWER_TIMEOUT_MS = 180_000;
const ROW = `[data-testid="local-models-group-${MODEL.id}"]`;

describe('a local model from the home screen', { timeout: 600_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let page;

  const path = () => quorble.execute('return location.pathname;');
  // The sizes on offer follow the machine's memory, which the page asks the host for: until it
  // answers, only the size that starts now is listed.
  const chooseContext = async (tokens) => {
    await waitFor('the context choice', () =>
      page.exists(`[data-testid="local-model-context"]:not(:disabled) option[value="${tokens}"]`),
    );
    const chosen = await quorble.execute(
      `const select = document.querySelector('[data-testid="local-model-context"]');
       select.value = arguments[0];
       select.dispatchEvent(new Event('change', { bubbles: true }));
       return select.value;`,
      [tokens],
    );
    assert.equal(chosen, tokens);
  };
  const status = async () => {
    const answer = await quorble.invoke('llm_status');
    assert.equal(answer.ok, true, JSON.stringify(answer));
    return answer.value;
  };

  before(async () => {
    const display = await startDisplay(cleanup);
    await startStandInService(cleanup);
    const dirs = await privateDirs(cleanup);
    await placeModel(dirs, MODEL.fileName, MODEL.sizeBytes);
    quorble = await launchQuorble(display, cleanup, { dirs });
    page = new Page(quorble);
    // The program stops its llama-server when it quits; in case it could not, ask first.
    cleanup.add(() => quorble.invoke('llm_stop').catch(() => undefined));
    await signIn(quorble, page);
  });
  after(() => cleanup.run());

  it('lists the installed model where chats are listed; one click opens its chat, which loads it', async () => {
    await waitFor('the installed model in the chat list', () => page.exists(`${ROW} a`), { timeoutMs: 30_000 });
    // The home of a wide window moves on to the assistants by itself; a click before that would be undone.
    await waitFor('the home of a wide window', async () => (await path()) === '/assistants', { timeoutMs: 30_000 });
    await page.click(`${ROW} a`);
    await waitFor('the local chat', async () => (await path()) === `/local-chat/${MODEL.id}`);
    // Loaded by opening, before anything is sent: Eject stands in the chat's header.
    await waitFor('the model to load', () => page.exists('[data-testid="loaded-model-eject"]'), {
      timeoutMs: ANSWER_TIMEOUT_MS,
      intervalMs: 250,
    });
    const running = await status();
    assert.equal(running.running, true);
    assert.equal(running.model_id, MODEL.id);
    assert.equal(running.ctx, 4096);
    assert.match(await page.text('[data-testid="loaded-model-facts"]'), /4,096-token context/);
  });

  it('answers with its speed, and offers copy and regenerate', async () => {
    await page.type('[data-testid="local-chat-input"]', 'Tell me a story about a cat.');
    await page.click('[data-testid="local-chat-send"]');
    const answer = await waitFor(
      'the answer',
      async () => {
        const error = await page.text('[data-testid="local-chat-error"]');
        if (error !== null) throw new Error(`the chat shows an error: ${error}`);
        const done = await quorble.execute(`
          const turn = document.querySelector('[data-testid="local-chat-turn"][data-role="assistant"]');
          if (!turn || document.querySelector('[data-testid="local-chat-streaming"]')) return null;
          return { text: turn.querySelector('.lc-turn__text').textContent,
                   speed: turn.querySelector('[data-testid="local-chat-speed"]')?.textContent ?? null };`);
        return done ?? undefined;
      },
      { timeoutMs: ANSWER_TIMEOUT_MS, intervalMs: 250 },
    );
    assert.ok(answer.text.trim().length > 0);
    assert.match(answer.speed ?? '', /^[\d.,]+ tokens\/s$/);
    assert.equal(await page.exists('[data-testid="local-chat-copy"]'), true);
    assert.equal(await page.exists('[data-testid="local-chat-regenerate"]'), true);
  });

  it('back on the home screen the model shows as loaded with its memory; Eject there stops its server', async () => {
    await quorble.execute('history.back();');
    // The memory figure is the host's, asked for once the list shows the model as loaded.
    const facts = await waitFor('the loaded model in the list', async () => {
      const text = await quorble.execute(
        `return document.querySelector(arguments[0])?.title ?? null;`,
        [`${ROW} [data-testid="loaded-model-facts"]`],
      );
      return text?.includes('in memory') ? text : undefined;
    }, { timeoutMs: 30_000, intervalMs: 250 });
    assert.match(facts, /^Loaded · [\d.,]+ [kMG]B in memory · 4,096-token context$/);
    assert.ok((await status()).memory_bytes > 0);

    await page.click(`${ROW} [data-testid="loaded-model-eject"]`);
    await waitFor('the server to stop', async () => (await status()).running === false);
    await waitFor('the row to show no loaded model', async () => !(await page.exists(`${ROW} [data-testid="loaded-model-eject"]`)));
  });

  // 2048 is below the default, so this machine offers it whatever its memory.
  it('a context chosen in the detail sheet is the one the model starts with, and the status says so', async () => {
    await quorble.open('quorble://app/profile/local-models');
    await page.click(`[data-testid="local-model-card-${MODEL.id}"] .lm-card__main`, { timeoutMs: 30_000 });
    await chooseContext('2048');
    // Nothing runs yet: the size waits for the next start.
    assert.equal((await status()).running, false);

    await page.click('[data-testid="local-model-detail-open-chat"]');
    await waitFor('the model to load', () => page.exists('[data-testid="loaded-model-eject"]'), {
      timeoutMs: ANSWER_TIMEOUT_MS,
      intervalMs: 250,
    });
    assert.equal((await status()).ctx, 2048);
    assert.match(await page.text('[data-testid="loaded-model-facts"]'), /2,048-token context/);
  });

  it('choosing another context for the loaded model starts it again with that one', async () => {
    await quorble.execute('history.back();');
    await page.click(`[data-testid="local-model-card-${MODEL.id}"] .lm-card__main`, { timeoutMs: 30_000 });
    await chooseContext('4096');
    await waitFor('the model to start again', async () => (await status()).ctx === 4096, { timeoutMs: ANSWER_TIMEOUT_MS });
    // The host records the new server at once; the sheet says so once it has loaded.
    await waitFor(
      'the sheet to show the new context',
      async () => (await page.text('[data-testid="local-model-context-loaded"]')) === 'Loaded now with 4,096 tokens.',
      { timeoutMs: ANSWER_TIMEOUT_MS, intervalMs: 250 },
    );
  });

  it('after a reload the page shows the model the host still runs, loaded, and its Eject stops it', async () => {
    const before_ = await status();
    await quorble.open('quorble://app/profile/local-models');
    const facts = await waitFor('the loaded model', async () => {
      const text = await page.text('[data-testid="local-model-status"] [data-testid="loaded-model-facts"]');
      return text?.includes('in memory') ? text : undefined;
    }, { timeoutMs: 30_000, intervalMs: 250 });
    assert.match(facts, /^Loaded · [\d.,]+ [kMG]B in memory · 4,096-token context$/);
    // Taken over, not started again.
    assert.equal((await status()).port, before_.port);

    await page.click('[data-testid="local-model-status"] [data-testid="loaded-model-eject"]');
    await waitFor('the server to stop', async () => (await status()).running === false);
  });
});
