import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, signedInShell, signIn, useBrowser } from '../lib/harness.mjs';

/** The names on the assistants screen, in order. */
const names = (page) => page.locator('.as-row__name').allTextContents();
const row = (page, name) => page.locator('.ui-row').filter({ has: page.locator('.as-row__name', { hasText: new RegExp(`^${name.replace(/[()]/g, '\\$&')}$`) }) });

async function openAssistants(page) {
  await signIn(page);
  await signedInShell(page);
  await page.goto(`${origin}/assistants`);
  await page.getByTestId('ungrouped-section').waitFor();
}

async function menuAction(page, name, action) {
  await row(page, name).getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: action }).click();
}

/** The signed-in user's data straight from the service, as the page's own token allows. */
function serviceGet(page, path) {
  return page.evaluate(async (p) => {
    const response = await fetch(`/app${p}`, { headers: { Authorization: `Bearer ${localStorage.getItem('kc_access_token')}` } });
    return (await response.json()).data;
  }, path);
}

describe('assistants', () => {
  const t = useBrowser();

  it('an assistant is created, edited, duplicated with a numbered name, and deleted', async () => {
    const { page } = t;
    await openAssistants(page);

    await page.getByTestId('new-assistant').click();
    await page.getByLabel('Assistant Name').fill('Poet');
    await page.getByTestId('assistant-network').selectOption({ label: 'Quorble Scripted' });
    await page.getByTestId('assistant-model').selectOption({ label: 'Echo' });
    await page.getByTestId('assistant-prompt').fill('Answer in verse.');
    await page.getByTestId('assistant-form-submit').click();
    await row(page, 'Poet').waitFor();

    await row(page, 'Poet').getByRole('button').first().click();
    await page.getByTestId('assistant-form').waitFor();
    assert.equal(await page.getByTestId('assistant-model').isDisabled(), true, 'the model of an existing assistant is fixed');
    await page.getByLabel('Assistant Name').fill('Poet Laureate');
    await page.getByTestId('assistant-form-submit').click();
    await row(page, 'Poet Laureate').waitFor();

    await menuAction(page, 'Poet Laureate', 'Duplicate');
    await row(page, 'Copy of Poet Laureate').waitFor();
    await menuAction(page, 'Poet Laureate', 'Duplicate');
    await row(page, 'Copy of Poet Laureate (2)').waitFor();
    const copies = (await serviceGet(page, '/api/v1/user/assistants')).filter((a) => a.name.startsWith('Copy of Poet'));
    assert.deepEqual(copies.map((a) => [a.prompt, a.settings.model]), [['Answer in verse.', 'echo'], ['Answer in verse.', 'echo']]);

    await menuAction(page, 'Poet Laureate', 'Delete');
    await page.getByTestId('assistant-delete-confirm-confirm').click();
    await row(page, 'Poet Laureate').waitFor({ state: 'detached' });
    await page.reload();
    await page.getByTestId('ungrouped-section').waitFor();
    const after = await names(page);
    assert.ok(!after.includes('Poet Laureate') && after.includes('Copy of Poet Laureate (2)'), after.join(', '));
  });

  it('a marketplace template found by search becomes one of the user’s assistants', async () => {
    const { page } = t;
    await openAssistants(page);
    await page.getByTestId('open-marketplace').click();
    await page.getByTestId('marketplace-agents').waitFor();
    await page.getByLabel('Search templates').fill('review');
    await page.waitForFunction(() => document.querySelectorAll('.as-agent').length === 1);
    await page.getByTestId('agent-mk-reviewer').click();
    await page.getByTestId('agent-sheet').getByText('You review code.').waitFor();
    await page.getByTestId('use-agent').click();
    await page.getByTestId('use-agent-provider').selectOption({ label: 'Gemini' });
    await page.getByTestId('use-agent-model').selectOption({ label: 'Gemini 3.5 Flash' });
    await page.getByTestId('use-agent-confirm').click();
    await page.getByTestId('use-agent-dialog').waitFor({ state: 'detached' });

    await page.getByTestId('page-back').click();
    await row(page, 'Code Reviewer').waitFor();
  });

  it('quick chat opens a new chat with the quick-chat assistant, and opens that same chat again while it has no title', async () => {
    const { page } = t;
    await openAssistants(page);
    await page.getByTestId('quick-chat').click();
    await page.waitForURL(/\/chat\?id=/);
    const id = new URL(page.url()).searchParams.get('id');
    const chats = await serviceGet(page, '/api/v1/chat/groups');
    const chat = chats.find((c) => String(c.id) === id);
    assert.equal(chat?.name, 'Quick chat');
    assert.deepEqual(chat.assistants.map((a) => a.name), ['Quick Chat']);

    await page.goBack();
    await page.getByTestId('quick-chat').click();
    await page.waitForURL(/\/chat\?id=/);
    assert.equal(new URL(page.url()).searchParams.get('id'), id);
    const quickChats = (await serviceGet(page, '/api/v1/chat/groups')).filter((c) => c.name === 'Quick chat');
    assert.equal(quickChats.length, 1);
  });
});
