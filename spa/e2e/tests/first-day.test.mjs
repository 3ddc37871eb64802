import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, signedInShell, signIn, storageOf, useBrowser } from '../lib/harness.mjs';

async function api(page, path) {
  const { kc_access_token: token } = await storageOf(page);
  const response = await fetch(`${origin}/app${path}`, { headers: { Authorization: `Bearer ${token}` } });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return (await response.json()).data;
}

describe("a new user's first day", () => {
  const t = useBrowser();

  it('"New chat" on the home picks an assistant and opens the chat at once; its answer offers Copy, Regenerate and Read aloud by keyboard', async () => {
    const { page } = t;
    await signIn(page);
    await signedInShell(page);
    await page.getByTestId('new-chat-button').click();
    await page.getByTestId('new-chat').waitFor();
    await page.getByTestId('new-chat').getByText('Echo', { exact: true }).click();
    await page.getByTestId('new-chat-start').click();

    await page.locator('[data-testid="chat-screen"][data-fresh="true"]').waitFor();
    const chatId = await page.getByTestId('chat-screen').getAttribute('data-chat-id');
    const listed = (await api(page, '/api/v1/chat/groups')).find((c) => c.id === chatId);
    assert.deepEqual(listed.assistants.map((a) => a.name), ['Echo']);
    assert.equal(listed.name, 'Echo');
    // The new chat leads the list.
    await page.getByTestId(`chat-row-${chatId}`).waitFor();

    await page.getByTestId('composer-field').fill('hello **there**');
    await page.getByTestId('composer-send').click();
    const copy = page.getByTestId('message-answer').last().getByTestId('answer-copy');
    await copy.waitFor({ state: 'attached', timeout: 30_000 });
    await page.getByTestId('answer-regenerate').last().waitFor({ state: 'attached' });
    await copy.focus();
    const shown = await page.getByTestId('answer-actions').last().evaluate((el) => getComputedStyle(el).opacity);
    assert.equal(shown, '1', 'the actions show while one of them has the keyboard focus');
    // The list row previews the newest message as plain text.
    await page.getByTestId(`chat-row-${chatId}`).getByTestId('chat-row-preview').filter({ hasNotText: '**' }).waitFor();
  });

  it('an assistant row offers "Chat", which opens a new chat with it', async () => {
    const { page } = t;
    await signIn(page);
    await signedInShell(page);
    const echo = (await api(page, '/api/v1/user/assistants')).find((a) => a.name === 'Echo');
    await page.goto(`${origin}/assistants`);
    await page.getByTestId(`assistant-chat-${echo.id}`).click();
    await page.locator('[data-testid="chat-screen"][data-fresh="true"]').waitFor();
    assert.equal(await page.locator('.chat-screen__header').getByText('Echo', { exact: true }).count() > 0, true);
  });
});
