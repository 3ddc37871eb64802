import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, service, signedInShell, signIn, useBrowser } from '../lib/harness.mjs';

const chatList = (page) => page.getByTestId('chat-list');
const freshChat = (page) => page.locator('[data-testid="chat-screen"][data-fresh="true"]');
const block = (page, text) => page.locator('[data-testid="message-block"]', { hasText: text });

/** Opens a chat from the list; the list is virtualised, so the search brings the row into view. */
async function openChat(page, name) {
  await page.getByLabel('Search chats').fill(name);
  await page.locator(`[data-testid="chat-list"][data-search="${name}"]`).waitFor();
  await chatList(page).getByRole('link', { name: new RegExp(name) }).first().click();
  await freshChat(page).waitFor();
  return new URL(page.url()).searchParams.get('id');
}

/** Where a block stands in the scrolled message list, in pixels from the list's top edge. */
function offsetInList(page, text) {
  return page.evaluate((wanted) => {
    const scroller = document.querySelector('[data-testid="chat-screen"] [data-virtuoso-scroller]');
    const found = [...document.querySelectorAll('[data-testid="message-block"]')].find((b) => b.textContent.includes(wanted));
    return found ? found.getBoundingClientRect().top - scroller.getBoundingClientRect().top : null;
  }, text);
}

describe('chats', () => {
  const t = useBrowser();

  it('after sign-in the list shows the sections, the folders and unread counters', async () => {
    const { page } = t;
    // Tall enough that the virtualised list draws every seeded row.
    await page.setViewportSize({ width: 1280, height: 2000 });
    await signIn(page);
    await signedInShell(page);
    await chatList(page).getByRole('link', { name: /Team Quorble/ }).waitFor();
    const headings = await chatList(page).locator('.chat-list__heading').allTextContents();
    // "This month" never reaches into the last calendar month: the seed's unpinned chats of that
    // section are 15 and 20 days old, so before the 16th of a month the section is empty and not shown.
    const thisMonth = new Date().getDate() >= 16 ? ['This month'] : [];
    assert.deepEqual(headings, ['Pinned', 'Research', 'Ideas', 'Today', 'Yesterday', 'This week', ...thisMonth, 'Older']);
    const research = await page.locator('[data-testid="chat-list"] [data-testid^="chat-row-"]').allTextContents();
    assert.ok(research.some((text) => text.includes('Paper notes')) && research.some((text) => text.includes('Untitled chat')));
    const team = chatList(page).locator('.ui-row', { has: page.getByRole('link', { name: /Team Quorble/ }) });
    assert.equal(await team.getByTestId('chat-row-unread').textContent(), '1');
  });

  it('opening "Team Quorble" shows its people and messages and marks it read', async () => {
    const { page } = t;
    await signIn(page);
    await signedInShell(page);
    const id = await openChat(page, 'Team Quorble');
    await block(page, "Yes, I'll draft the list of changes.").first().waitFor();
    assert.match(await page.locator('.chat-screen__participants').textContent(), /Echo.*Tess Tester/);
    await page.getByTestId(`chat-row-${id}`).waitFor();
    await page.getByTestId(`chat-row-${id}`).getByTestId('chat-row-unread').waitFor({ state: 'detached' });
    await service.waitForRequests((done) => done.some((r) => r.method === 'POST' && r.path === `/app/api/v2/chat/group/${id}/seen`));
  });

  it('scrolling to the top of the 300-message chat loads the page before it and keeps the reader in place', async () => {
    const { page } = t;
    await signIn(page);
    await signedInShell(page);
    await openChat(page, 'Long history');
    // The newest page holds questions 126 to 150.
    await block(page, 'Question 150:').waitFor();
    assert.equal(await block(page, 'Question 125:').count(), 0);

    await page.locator('[data-testid="chat-screen"] [data-virtuoso-scroller]').evaluate((scroller) => scroller.scrollTo(0, 0));
    await block(page, 'Question 126:').waitFor();
    const before = await offsetInList(page, 'Question 126:');
    await block(page, 'Question 125:').waitFor({ state: 'attached' });
    // The blocks put before it push nothing: question 126 stays where the reader saw it (a few
    // pixels of settling at most; a lost place would move it by a whole page).
    await page.waitForFunction(
      ([expected]) => {
        const scroller = document.querySelector('[data-testid="chat-screen"] [data-virtuoso-scroller]');
        const found = [...document.querySelectorAll('[data-testid="message-block"]')].find((b) => b.textContent.includes('Question 126:'));
        return found && scroller.scrollTop > 0 && Math.abs(found.getBoundingClientRect().top - scroller.getBoundingClientRect().top - expected) <= 8;
      },
      [before],
    );
  });

  it('a reload shows the cached chat at once, then the service’s fresh page', async () => {
    const { page } = t;
    await signIn(page);
    await signedInShell(page);
    const id = await openChat(page, 'Long history');
    await block(page, 'Question 150:').waitFor();

    // Someone writes meanwhile, and the chat's next page waits until the test lets it go.
    const token = await page.evaluate(() => localStorage.getItem('kc_access_token'));
    const sent = await fetch(`${origin}/app/api/v1/chat/group/send/${id}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ message: 'Written while the page was away' }),
    });
    assert.equal(sent.ok, true);
    const chatPath = `/app/api/v1/chat/group/${id}`;
    await service.fail({ path: chatPath, method: 'GET', hold: true });

    await page.reload();
    await page.locator('[data-testid="chat-screen"][data-fresh="false"]').waitFor();
    await block(page, 'Question 150:').waitFor();
    assert.equal(await block(page, 'Written while the page was away').count(), 0);
    assert.equal(await service.held(chatPath), 1);

    await service.release(chatPath);
    await freshChat(page).waitFor();
    await block(page, 'Written while the page was away').waitFor();
  });
});
