import { useTranslation } from 'react-i18next';
import type { ChatGroup } from '../../api/chat-records';
import { parseTime } from '../../api/chat-records';
import { chatPath } from '../../router/route-files';
import { Avatar, ListRow } from '../../ui';
import { PinIcon } from '../icons/ChatIcons';

/** The name a chat is shown under: its own, else "Untitled (id)". */
export function useChatTitle() {
  const { t } = useTranslation();
  return (chat: Pick<ChatGroup, 'name'>, chatId: string) => {
    const name = typeof chat.name === 'string' ? chat.name.trim() : '';
    return name !== '' ? name : t('chat_list.untitled', { id: chatId });
  };
}

/** Today's chats show their time, this week's the weekday, older ones the date. */
export function listTime(updatedAt: unknown, now: Date, locale: string): string {
  const at = parseTime(updatedAt);
  if (at === null) return '';
  const date = new Date(at);
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const options: Intl.DateTimeFormatOptions =
    at >= midnight
      ? { hour: 'numeric', minute: '2-digit' }
      : at >= midnight - 6 * 86_400_000
        ? { weekday: 'short' }
        : { day: 'numeric', month: 'short', ...(date.getFullYear() !== now.getFullYear() ? { year: 'numeric' } : {}) };
  return new Intl.DateTimeFormat(locale, options).format(date);
}

const unreadBadge = (count: number) => (count > 99 ? '99+' : String(count));

export function ChatListRow({ chat, chatId, selected, now }: { chat: ChatGroup; chatId: string; selected: boolean; now: Date }) {
  const { t, i18n } = useTranslation();
  const title = useChatTitle()(chat, chatId);
  const unread = typeof chat.unread_count === 'number' && chat.unread_count > 0 ? Math.floor(chat.unread_count) : 0;
  return (
    <ListRow
      to={chatPath(chatId)}
      selected={selected}
      testId={`chat-row-${chatId}`}
      leading={<Avatar name={title} size={36} />}
      title={
        <span className="chat-row__title">
          {chat.pinned && (
            <span className="chat-row__pin" title={t('chat_list.pinned')} aria-label={t('chat_list.pinned')}>
              <PinIcon size={14} />
            </span>
          )}
          <span className="chat-row__name">{title}</span>
        </span>
      }
      trailing={
        <span className="chat-row__meta">
          <time className="chat-row__time">{listTime(chat.updated_at, now, i18n.language)}</time>
          {unread > 0 && (
            <span className="chat-row__unread" data-testid="chat-row-unread" aria-label={t('chat_list.unread', { count: unread })}>
              {unreadBadge(unread)}
            </span>
          )}
        </span>
      }
    />
  );
}
