import assert from 'node:assert/strict';
import { chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Page, placeModel } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

// A desktop catalog entry; the small test model stands in for it, padded to the catalog size.
const MODEL = { id: 'llama-3.1-8b', fileName: 'llama-3.1-8b-instruct-q4_k_m.gguf', sizeBytes: 4920739232 };
// Loading the model (the program starts llama-server) and answering: generous on a loaded machine.
const ANSWER_TIMEOUT_MS = 180_000;

// Records every text the answer being written shows, in the page, as it changes. With `stopAfter`
// it presses "Stop" (as a user does) once the answer has that many characters.
const WATCH_STREAM = `
  const stopAfter = arguments[0];
  const seen = [];
  window.__e2eStream = { seen, stoppedAt: null };
  const read = () => {
    const node = document.querySelector('[data-testid="local-chat-streaming"] .lc-turn__text');
    if (!node) return;
    const text = [...node.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.data).join('');
    if (text !== '' && text !== seen.at(-1)) seen.push(text);
    const stop = document.querySelector('[data-testid="local-chat-stop"]');
    if (stopAfter !== null && window.__e2eStream.stoppedAt === null && text.length >= stopAfter && stop) {
      window.__e2eStream.stoppedAt = text;
      stop.click();
    }
  };
  const observer = new MutationObserver(read);
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  window.__e2eStream.observer = observer;`;

const TURNS = `return [...document.querySelectorAll('[data-testid="local-chat-turn"]')]
  .map((turn) => ({ role: turn.dataset.role, text: turn.querySelector('.lc-turn__text').textContent }));`;

// Stands in for espeak-ng: keeps what it was asked to say, then "speaks" until it is stopped.
const FAKE_ESPEAK = `#!/bin/sh
out="$(dirname "$0")/spoken.txt"
printf '%s\\n' "$*" > "$out.args"
cat > "$out.tmp" && mv "$out.tmp" "$out"
exec sleep 60
`;

describe('local chat with an installed model', { timeout: 600_000 }, () => {
  const cleanup = new Cleanup();
  let display;
  let dirs;
  let quorble;
  let page;
  let speechDir;

  const send = async (text) => {
    await page.type('[data-testid="local-chat-input"]', text);
    // Send waits for the model the chat loads on opening, which takes a while on a busy machine.
    await page.click('[data-testid="local-chat-send"]', { timeoutMs: ANSWER_TIMEOUT_MS });
  };

  const answered = (count) =>
    waitFor(
      'the answer',
      async () => {
        const state = await quorble.execute(`return {
          streaming: document.querySelector('[data-testid="local-chat-streaming"]') !== null,
          error: document.querySelector('[data-testid="local-chat-error"]')?.textContent ?? null,
        };`);
        if (state.error !== null) throw new Error(`the chat shows an error: ${state.error}`);
        const turns = await quorble.execute(TURNS);
        return !state.streaming && turns.length === count ? turns : undefined;
      },
      { timeoutMs: ANSWER_TIMEOUT_MS, intervalMs: 250 },
    );

  before(async () => {
    display = await startDisplay(cleanup);
    dirs = await privateDirs(cleanup);
    await placeModel(dirs, MODEL.fileName, MODEL.sizeBytes);
    speechDir = await mkdtemp(join(tmpdir(), 'quorble-speech-'));
    cleanup.add(() => rm(speechDir, { recursive: true, force: true }));
    await writeFile(join(speechDir, 'espeak-ng'), FAKE_ESPEAK);
    await chmod(join(speechDir, 'espeak-ng'), 0o755);
    quorble = await launchQuorble(display, cleanup, {
      dirs,
      env: { PATH: `${speechDir}:${display.env.PATH ?? '/usr/bin:/bin'}` },
    });
    page = new Page(quorble);
    // The program stops its llama-server when it quits; in case it could not, ask first.
    cleanup.add(() => quorble.invoke('llm_stop').catch(() => undefined));
    await quorble.open(`quorble://app/local-chat/${MODEL.id}`);
    await waitFor('the chat view', async () =>
      (await quorble.execute(`return document.querySelector('[data-testid="local-chat-screen"]')?.dataset.view;`)) === 'chat',
    );
  });
  after(() => cleanup.run());

  it('streams a real answer token by token and keeps it as a turn', async () => {
    await quorble.execute(WATCH_STREAM, [null]);
    await send('Tell me a story about a cat.');
    const turns = await answered(2);
    const seen = await quorble.execute(`window.__e2eStream.observer.disconnect(); return window.__e2eStream.seen;`);

    assert.deepEqual(turns[0], { role: 'user', text: 'Tell me a story about a cat.' });
    assert.equal(turns[1].role, 'assistant');
    assert.ok(turns[1].text.trim().length > 0);
    // The answer grew in steps, each the one before plus more.
    assert.ok(seen.length >= 3, `only ${seen.length} states of the answer were seen: ${JSON.stringify(seen)}`);
    for (let i = 1; i < seen.length; i += 1) {
      assert.ok(seen[i].startsWith(seen[i - 1]) && seen[i].length > seen[i - 1].length, JSON.stringify(seen.slice(i - 1, i + 1)));
    }
    assert.equal(turns[1].text.trim(), seen.at(-1).trim(), 'the kept answer is the one that was streamed');

    const status = await quorble.invoke('llm_status');
    assert.equal(status.ok, true, JSON.stringify(status));
    assert.equal(status.value.running, true);
    assert.equal(status.value.model_id, MODEL.id);
  });

  it('keeps the partial answer when the answer is stopped', async () => {
    await quorble.execute(WATCH_STREAM, [12]);
    await send('Once upon a time there was a little dog.');
    const turns = await answered(4);
    const { stoppedAt } = await quorble.execute(`window.__e2eStream.observer.disconnect(); return window.__e2eStream;`);
    assert.notEqual(stoppedAt, null, 'the answer ended before it could be stopped');
    assert.equal(turns[3].role, 'assistant');
    assert.ok(turns[3].text.startsWith(stoppedAt), `${JSON.stringify(turns[3].text)} vs ${JSON.stringify(stoppedAt)}`);
    // Sending works again once stopped.
    assert.equal(await page.exists('[data-testid="local-chat-send"]'), true);
  });

  it('still has the conversation after the page reloads', async () => {
    const before_ = await quorble.execute(TURNS);
    await quorble.open(`quorble://app/local-chat/${MODEL.id}`);
    const after_ = await waitFor('the stored turns', async () => {
      const turns = await quorble.execute(TURNS);
      return turns.length === before_.length ? turns : undefined;
    });
    assert.deepEqual(after_, before_);
  });

  it('reads an answer aloud through the host speech', async () => {
    const turns = await quorble.execute(TURNS);
    await quorble.execute(
      `document.querySelectorAll('[data-testid="local-chat-turn"][data-role="assistant"]')[0]
        .querySelector('[data-testid="local-chat-read-aloud"]').click();`,
    );
    await waitFor('the speaking state', () => page.exists('[data-testid="chat-message-speaking"]'));
    // The host ran the speech program with the answer's text.
    const spoken = await waitFor('the speech program', () => readFile(join(speechDir, 'spoken.txt'), 'utf8'), {
      timeoutMs: 30_000,
    });
    const words = (text) => text.replace(/[^\p{L}\p{N}]+/gu, ' ').trim();
    assert.equal(words(spoken), words(turns[1].text));
    assert.match(await readFile(join(speechDir, 'spoken.txt.args'), 'utf8'), /--stdin/);

    await page.click('[data-testid="chat-message-speaking-stop"]');
    await waitFor('the speaking state to end', async () => !(await page.exists('[data-testid="chat-message-speaking"]')));
  });
});
