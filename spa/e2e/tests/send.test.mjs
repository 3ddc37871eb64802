import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, service, signedInShell, signIn, storageOf, useBrowser } from '../lib/harness.mjs';

const SEND = /^\/app\/api\/v1\/chat\/group\/send\//;

/** The service's view, with the page's own token. */
async function api(page, path) {
  const { kc_access_token: token } = await storageOf(page);
  const response = await fetch(`${origin}/app${path}`, { headers: { Authorization: `Bearer ${token}` } });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return (await response.json()).data;
}

async function post(path, body) {
  const response = await fetch(`${origin}/__control${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
}

async function openChat(page, name) {
  await signIn(page);
  await signedInShell(page);
  const chat = (await api(page, '/api/v1/chat/groups')).find((c) => c.name === name);
  await page.goto(`${origin}/chat?id=${chat.id}`);
  await page.locator('[data-testid="composer-field"]').waitFor();
  await page.waitForFunction(() => document.querySelector('[data-testid="chat-screen"]')?.dataset.fresh === 'true');
  return chat;
}

async function write(page, text) {
  await page.locator('[data-testid="composer-field"]').fill(text);
  await page.locator('[data-testid="composer-send"]').click();
}

/** The answers of the newest block: author, text, and whether it is still being written. */
function lastBlock(page) {
  return page.evaluate(() => {
    const blocks = document.querySelectorAll('[data-testid="message-block"]');
    const block = blocks[blocks.length - 1];
    return [...(block?.querySelectorAll('[data-testid="message-answer"]') ?? [])].map((a) => ({
      author: a.querySelector('.message__author')?.textContent ?? '',
      text: a.querySelector('.message-text, .message__body > div:not(.message__meta)')?.textContent?.trim() ?? '',
      writing: a.querySelector('[data-testid="answer-status"], .message__writing') !== null,
      stopped: a.querySelector('[data-testid="answer-stopped"]') !== null,
      error: a.querySelector('.message__error')?.textContent ?? null,
    }));
  });
}

async function settledAnswers(page, count) {
  await page.waitForFunction(
    (n) => {
      const blocks = document.querySelectorAll('[data-testid="message-block"]');
      const answers = blocks[blocks.length - 1]?.querySelectorAll('[data-testid="message-answer"]') ?? [];
      return answers.length === n && document.querySelector('[data-testid="composer-stop"]') === null;
    },
    count,
    { timeout: 30_000 },
  );
  return lastBlock(page);
}

/** The messages of a chat on the service whose text is `text`. */
async function storedQuestions(page, chatId, text) {
  const chat = await api(page, `/api/v1/chat/group/${chatId}`);
  return chat.messages.filter((m) => m.role === 'user' && m.message === text);
}

describe('sending and answer streams', () => {
  const t = useBrowser();

  it('Echo streams the question back and completes', async () => {
    await openChat(t.page, 'Fault drills');
    await write(t.page, '@echo the quick brown fox');
    const [answer] = await settledAnswers(t.page, 1);
    assert.equal(answer.author, 'Echo');
    assert.match(answer.text, /the quick brown fox/);
    assert.equal(answer.error, null);
    assert.equal(await t.page.locator('[data-testid="composer-field"]').inputValue(), '');
  });

  it('two assistants stream into one block at the same time', async () => {
    await openChat(t.page, 'Fault drills');
    // Counts the answers being written at once, as the page shows them.
    await t.page.evaluate(() => {
      window.__most = 0;
      new MutationObserver(() => {
        const blocks = document.querySelectorAll('[data-testid="message-block"]');
        const writing = blocks[blocks.length - 1]?.querySelectorAll('[data-testid="answer-status"], .message__writing').length ?? 0;
        window.__most = Math.max(window.__most, writing);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await write(t.page, '@echo @thinker one two three four five six');
    const answers = await settledAnswers(t.page, 2);
    assert.deepEqual(answers.map((a) => a.author).sort(), ['Echo', 'Thinker']);
    assert.ok(answers.every((a) => a.text !== '' && a.error === null), JSON.stringify(answers));
    assert.ok((await t.page.evaluate(() => window.__most)) >= 2, 'both answers were being written together');
  });

  it('stop ends the answer on screen and lets the user write again', async () => {
    // Thinker thinks for a long while before its first word.
    await post('/generation', { statusMs: 60_000 });
    await openChat(t.page, 'Fault drills');
    await write(t.page, '@thinker please wait');
    await t.page.locator('[data-testid="answer-status"]').waitFor();
    await t.page.locator('[data-testid="composer-stop"]').click();
    await t.page.locator('[data-testid="composer-send"]').waitFor();
    const answers = await lastBlock(t.page);
    assert.ok(answers.some((a) => a.stopped), JSON.stringify(answers));
    assert.ok(answers.every((a) => !a.writing), JSON.stringify(answers));
  });

  it('regenerate streams a new answer in place of the old one', async () => {
    await openChat(t.page, 'Fault drills');
    await write(t.page, '@echo say it again');
    await settledAnswers(t.page, 1);
    await service.clearRequests();
    const blocks = t.page.locator('[data-testid="message-block"]');
    await blocks.last().locator('[data-testid="answer-regenerate"]').click();
    const [answer] = await settledAnswers(t.page, 1);
    assert.match(answer.text, /say it again/);
    const log = await service.requests();
    assert.ok(log.some((r) => r.path.startsWith('/app/api/v1/chat/group/network-response/regen/')), 'the regeneration was asked for');
  });

  it('a send while offline waits, and goes out once when the network is back', async () => {
    const chat = await openChat(t.page, 'Fault drills');
    await service.clearRequests();
    await t.context.setOffline(true);
    await write(t.page, '@echo written on a train');
    await t.page.locator('[data-testid="message-question"]').filter({ hasText: 'written on a train' }).waitFor();
    await t.page.waitForFunction(() => JSON.parse(localStorage.getItem('@quorble/send_queue_v1') ?? '[]').length === 1);
    await t.context.setOffline(false);
    await t.page.waitForFunction(() => JSON.parse(localStorage.getItem('@quorble/send_queue_v1') ?? '[]').length === 0, undefined, { timeout: 20_000 });
    const [answer] = await settledAnswers(t.page, 1);
    assert.match(answer.text, /written on a train/);
    assert.equal((await storedQuestions(t.page, chat.id, 'written on a train')).length, 1);
    assert.equal((await service.requests()).filter((r) => SEND.test(r.path) && r.done && r.status === 200).length, 1);
  });

  it('a stream cut mid-answer ends with the answer the service holds', async () => {
    const chat = await openChat(t.page, 'Fault drills');
    await post('/stream-fault', { mode: 'drop', afterEvents: 3 });
    await write(t.page, '@echo one two three four five six seven eight');
    const [answer] = await settledAnswers(t.page, 1);
    const stored = (await api(t.page, `/api/v1/chat/group/${chat.id}`)).messages.filter((m) => m.role === 'assistant').at(-1);
    assert.equal(stored.status.sys_name, 'success');
    assert.equal(answer.text, stored.message.trim());
    assert.equal(answer.error, null);
  });
});
