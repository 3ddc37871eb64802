import { useTranslation } from 'react-i18next';
import type { ChatGroup } from '@/api/chat-records';
import { parseTime } from '@/api/chat-records';
import { chatPath } from '@/router/route-files';
import { Avatar, ListRow } from '@/ui';
import { PinIcon } from '@/ui/icons/chat';

/** The name a chat is shown under: its own, else "Untitled (id)". */
export function useChatTitle() {
  const { t } = useTranslation();
  return (chat: Pick<ChatGroup, 'name'>, chatId: string) => {
    const name = typeof chat.name === 'string' ? chat.name.trim() : '';
    return name !== '' ? name : t('chat_list.untitled', { id: chatId });
  };
}

type TimeStyle = 'time' | 'weekday' | 'date' | 'dated-year';

const TIME_STYLES: Record<TimeStyle, Intl.DateTimeFormatOptions> = {
  time: { hour: 'numeric', minute: '2-digit' },
  weekday: { weekday: 'short' },
  date: { day: 'numeric', month: 'short' },
  'dated-year': { day: 'numeric', month: 'short', year: 'numeric' },
};

// Making a formatter costs far more than using one, and a long list shows thousands of times.
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatterFor(locale: string, style: TimeStyle): Intl.DateTimeFormat {
  const key = `${locale}|${style}`;
  let formatter = formatters.get(key);
  if (!formatter) formatters.set(key, (formatter = new Intl.DateTimeFormat(locale, TIME_STYLES[style])));
  return formatter;
}

/** Today's chats show their time, this week's the weekday, older ones the date. */
export function listTime(updatedAt: unknown, now: Date, locale: string): string {
  const at = parseTime(updatedAt);
  if (at === null) return '';
  const date = new Date(at);
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const style: TimeStyle =
    at >= midnight
      ? 'time'
      : at >= midnight - 6 * 86_400_000
        ? 'weekday'
        : date.getFullYear() === now.getFullYear()
          ? 'date'
          : 'dated-year';
  return formatterFor(locale, style).format(date);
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
