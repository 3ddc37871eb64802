// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { VirtuosoMockContext } from 'react-virtuoso';
import type { ChatGroup } from '@/api/chat-records';
import { createChatCache } from '@/model/chat-list/chat-cache-db';
import { createChatGroupsModel, type ChatGroupsDeps } from '@/model/chat-list/groups';
import { renderScreen } from '@/test/render';
import { ChatList } from './ChatList';

const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

function modelWith(groups: ChatGroup[]) {
  return createChatGroupsModel({
    cache: createChatCache({ owner: () => 'ada', persistent: false }),
    getChatGroups: vi.fn(async () => ({ groups, status: 'success' })),
    getFolders: vi.fn(async () => []),
    enrichFolders: async (folders) => folders,
  } as Partial<ChatGroupsDeps> as ChatGroupsDeps);
}

async function renderList(groups: ChatGroup[]) {
  const model = modelWith(groups);
  // Without layout the list measures nothing; the mock gives it a viewport tall enough for every row.
  const view = await renderScreen(
    <VirtuosoMockContext.Provider value={{ viewportHeight: 100_000, itemHeight: 40 }}>
      <ChatList model={model} />
    </VirtuosoMockContext.Provider>,
  );
  const shownChats = () => view.qa('[data-testid^="chat-row-"] .chat-row__name').map((name) => name.textContent);
  const search = async (text: string) => view.type(view.q('input[type="search"]')!, text);
  const advance = async (ms: number) => {
    await act(async () => void vi.advanceTimersByTime(ms));
    await view.settle();
  };
  return { view, model, shownChats, search, advance };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('chat list', () => {
  it('applies the search 300 ms after the last keystroke, every term in any order, and says when nothing matches', async () => {
    const { view, model, shownChats, search, advance } = await renderList([
      { id: 'a', name: 'Trip ideas', updated_at: daysAgo(0) },
      { id: 'b', name: 'Ideas for a trip abroad', updated_at: daysAgo(0) },
      { id: 'c', name: 'Weekly plan', updated_at: daysAgo(0) },
    ]);
    expect(shownChats()).toHaveLength(3);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });

    await search('IDEAS');
    await advance(200);
    await search('IDEAS trip');
    await advance(299);
    expect(model.store.getState().search).toBe('');
    expect(shownChats()).toHaveLength(3);

    await advance(1);
    expect(shownChats()).toEqual(['Trip ideas', 'Ideas for a trip abroad']);

    await search('trip zebra');
    await advance(300);
    expect(shownChats()).toEqual([]);
    expect(view.byTestId('chat-list-no-results').textContent).toContain('No results');
  });

  // A few hundred rows in happy-dom take seconds on a busy machine: the runner gets more time.
  it('"Load more" shows 50 more older chats; a new search starts again at 50', { timeout: 20_000 }, async () => {
    const older = Array.from({ length: 70 }, (_, i): ChatGroup => ({ id: `o${i}`, name: `Old ${i}`, updated_at: daysAgo(40 + i) }));
    const { view, shownChats, search, advance } = await renderList(older);
    expect(shownChats()).toHaveLength(50);
    await view.click(view.byTestId('chat-list-load-more'));
    expect(shownChats()).toHaveLength(70);
    expect(view.q('[data-testid="chat-list-load-more"]')).toBeNull();

    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await search('old');
    await advance(300);
    expect(shownChats()).toHaveLength(50);
  });
});
