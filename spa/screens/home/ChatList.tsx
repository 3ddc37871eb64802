import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useLocation, useSearchParams } from 'react-router-dom';
import { Virtuoso } from 'react-virtuoso';
import { ChatGroupsModel, useChatGroups, type ChatGroupsModelApi } from '@/model/chat-list/groups';
import { Button, EmptyState, IconButton, Spinner } from '@/ui';
import { ChatBubbleIcon, FolderIcon, RefreshIcon, SearchIcon } from '@/ui/icons/chat';
import { LocalModelsGroup } from '@/screens/local-models/LocalModelsGroup';
import { ChatListRow } from './ChatListRow';
import type { DirectoryRow } from './directory';
import { useChatDirectory } from './use-chat-directory';
import './home.css';

/** The chat open on the chat screen, so that its row shows as selected. */
/** Room under the last row, so the narrow window's new-chat button never covers it for good. */
const LIST_PARTS = { Footer: () => <div className="chat-list__end" aria-hidden="true" /> };

function useOpenChatId(): string | null {
  const { pathname } = useLocation();
  const [params] = useSearchParams();
  return pathname === '/chat' ? params.get('id') : null;
}

/** The local day changes the sections; a minute is fine enough for that. */
function useMinuteClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 60_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function DirectoryItem({ row, openChatId, now, onLoadMore }: { row: DirectoryRow; openChatId: string | null; now: Date; onLoadMore: () => void }) {
  const { t } = useTranslation();
  switch (row.kind) {
    case 'section':
      return <h3 className="chat-list__heading">{t(`chat_list.section_${row.section}`)}</h3>;
    case 'folder': {
      const unread = typeof row.folder.unread_count === 'number' && row.folder.unread_count > 0 ? row.folder.unread_count : 0;
      return (
        <div className="chat-list__folder" data-testid={`folder-${String(row.folder.id)}`}>
          <h3 className="chat-list__heading chat-list__heading--folder">
            <span className="chat-list__folder-icon" style={row.folder.color ? { color: row.folder.color } : undefined}>
              <FolderIcon size={16} />
            </span>
            <Link to={`/folder/${encodeURIComponent(String(row.folder.id))}`} className="chat-list__folder-name">
              {row.folder.name ?? ''}
            </Link>
            {unread > 0 && (
              <span className="chat-row__unread" aria-label={t('chat_list.unread', { count: unread })}>
                {unread}
              </span>
            )}
          </h3>
          {row.chatCount === 0 && <p className="chat-list__folder-empty">{t('chat_list.folder_empty')}</p>}
        </div>
      );
    }
    case 'chat':
      return <ChatListRow chat={row.chat} chatId={row.chatId} selected={row.chatId === openChatId} now={now} />;
    case 'all-folders':
      return (
        <Link to="/folders" className="chat-list__all-folders">
          {t('chat_list.all_folders', { count: row.folderCount })}
        </Link>
      );
    case 'more':
      return (
        <div className="chat-list__more">
          <Button variant="secondary" size="sm" onClick={onLoadMore} testId="chat-list-load-more">
            {t('chat_list.load_more')}
          </Button>
        </div>
      );
  }
}

/**
 * Every chat of the user, sectioned, with a search box. The first list on screen loads the chat
 * list (the cached snapshot shows meanwhile); later ones show what the store holds.
 */
export function ChatList({ model = ChatGroupsModel }: { model?: ChatGroupsModelApi }) {
  const { t } = useTranslation();
  const directory = useChatDirectory(model);
  const hasChats = useChatGroups((s) => s.groups.length > 0, model);
  const loading = useChatGroups((s) => s.loading, model);
  // A failed load leaves its message; a successful one clears it.
  const failed = useChatGroups((s) => s.message !== null, model);
  const [refreshing, setRefreshing] = useState(false);
  const openChatId = useOpenChatId();
  const now = useMinuteClock();

  useEffect(() => {
    if (model.store.getState().source !== 'server') void model.initChatGroups();
  }, [model]);

  const refresh = () => {
    setRefreshing(true);
    void directory.refresh().finally(() => setRefreshing(false));
  };

  const body = useMemo(() => {
    if (!hasChats) {
      if (loading) return <Spinner size="lg" label={t('common.loading')} className="chat-list__spinner" />;
      if (failed) {
        return (
          <EmptyState
            title={t('chat_list.load_failed')}
            action={<Button onClick={() => void model.initChatGroups()}>{t('common.retry')}</Button>}
          />
        );
      }
      return <EmptyState icon={<ChatBubbleIcon size={32} />} title={t('chat_list.empty_title')} text={t('chat_list.empty_text')} />;
    }
    if (directory.noEntries && directory.search.trim() !== '') {
      return <EmptyState icon={<SearchIcon size={32} />} title={t('chat_list.no_results')} testId="chat-list-no-results" />;
    }
    return (
      <Virtuoso
        className="chat-list__scroller"
        data={directory.rows}
        computeItemKey={(_, row) => row.key}
        components={LIST_PARTS}
        itemContent={(_, row) => <DirectoryItem row={row} openChatId={openChatId} now={now} onLoadMore={directory.loadMore} />}
      />
    );
  }, [hasChats, loading, failed, directory, openChatId, now, model, t]);

  return (
    <div className="chat-list" data-testid="chat-list" data-search={directory.search}>
      <div className="chat-list__toolbar">
        <label className="chat-list__search">
          <SearchIcon size={16} />
          <input
            type="search"
            value={directory.input}
            onChange={(event) => directory.setInput(event.target.value)}
            placeholder={t('common.search')}
            aria-label={t('chat_list.search_label')}
          />
        </label>
        <IconButton
          label={t('common.refresh')}
          icon={refreshing ? <Spinner size="sm" /> : <RefreshIcon size={18} />}
          size="sm"
          onClick={refresh}
          disabled={refreshing}
        />
      </div>
      {directory.search.trim() === '' && <LocalModelsGroup />}
      <div className="chat-list__body">{body}</div>
    </div>
  );
}
