/**
 * The chat list screen's view of the chat list store: the search box's text (applied to the store
 * 300 ms after the last keystroke), the rows of the sectioned list, paging of the Older section
 * and a refresh.
 */
import { useEffect, useMemo, useState } from 'react';
import { isEmptyGrouping, OLDER_PAGE_SIZE, SEARCH_DEBOUNCE_MS } from '@/model/chat-list/chat-grouping';
import { ChatGroupsModel, useChatGroups, type ChatGroupsModelApi } from '@/model/chat-list/groups';
import { directoryRows, nextOlderLimit, type DirectoryRow } from './directory';

export interface ChatDirectory {
  /** What the search box shows. */
  input: string;
  setInput: (text: string) => void;
  /** The search the rows are filtered by (the input, once typing paused). */
  search: string;
  rows: DirectoryRow[];
  /** No section and no folder has an entry. */
  noEntries: boolean;
  loadMore: () => void;
  refresh: () => Promise<boolean>;
}

export function useChatDirectory(model: ChatGroupsModelApi = ChatGroupsModel): ChatDirectory {
  const search = useChatGroups((s) => s.search, model);
  const groups = useChatGroups((s) => s.groups, model);
  const folders = useChatGroups((s) => s.foldersCatalog, model);
  const [input, setInput] = useState(search);
  // The Older section's limit belongs to one search: a new search starts again at one page.
  const [older, setOlder] = useState({ search, limit: OLDER_PAGE_SIZE });
  const olderLimit = older.search === search ? older.limit : OLDER_PAGE_SIZE;

  useEffect(() => {
    if (input === model.store.getState().search) return undefined;
    const timer = setTimeout(() => model.setSearch(input), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [input, model]);

  // The store memoises on the list's identity, so this recomputes only when the list changed.
  const grouped = useMemo(() => model.getGroupedChats(), [model, groups, folders, search]);
  const searching = search.trim() !== '';
  const rows = useMemo(() => directoryRows(grouped, { olderLimit, searching }), [grouped, olderLimit, searching]);

  return {
    input,
    setInput,
    search,
    rows,
    noEntries: isEmptyGrouping(grouped),
    loadMore: () => setOlder({ search, limit: nextOlderLimit(olderLimit) }),
    refresh: () => model.refreshChatGroupsFromServer(),
  };
}
