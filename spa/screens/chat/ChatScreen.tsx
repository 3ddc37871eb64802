import { useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';
import { toast } from '@/lib/toast';
import { ChatModel, CHAT_UNAVAILABLE, useChat, type ChatModelApi } from '@/model/chat/chat';
import { ChatGroupsModel, useChatGroups, type ChatGroupsModelApi } from '@/model/chat-list/groups';
import { useSession } from '@/model/session/session';
import { Avatar, Button, EmptyState, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { Menu } from '@/ui/Menu';
import { preloadMessageText } from '@/ui/markdown';
import { ChatBubbleIcon, PinIcon } from '@/ui/icons/chat';
import { useChatTitle } from '@/screens/home/ChatListRow';
import { MessageList, type MessageListHandle } from './MessageList';
import { TypingLine } from './TypingLine';
import { Composer } from './composer/Composer';
import './chat.css';

export interface ChatScreenProps {
  model?: ChatModelApi;
  groups?: ChatGroupsModelApi;
}

/** The chat's assistants and, in a shared chat, its people, as one line of names. */
function useParticipants(model: ChatModelApi): string {
  const assistants = useChat((s) => s.filtered_assistants, model);
  const members = useChat((s) => s.chatMembers, model);
  return useMemo(
    () =>
      [...assistants.map((a) => a.name ?? ''), ...members.map((m) => m.name || m.username)]
        .map((name) => name.trim())
        .filter(Boolean)
        .join(', '),
    [assistants, members],
  );
}

/**
 * One chat, addressed as "/chat?id=…": it shows at once what is remembered or cached, then the
 * service's newest page; older pages load when the reader scrolls to the top.
 */
export function ChatScreen({ model = ChatModel, groups = ChatGroupsModel }: ChatScreenProps) {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const chatId = params.get('id');
  const nickname = useSession((s) => s.user?.nickname ?? null);
  const list = useRef<MessageListHandle>(null);

  const openId = useChat((s) => s.group_id, model);
  const status = useChat((s) => s.status, model);
  const loading = useChat((s) => s.loading, model);
  const failure = useChat((s) => s.message, model);
  const hasLeft = useChat((s) => s.hasLeft, model);
  const fresh = useChat((s) => s.openChatFreshLoaded, model);
  const groupName = useChat((s) => s.groupName, model);
  const messages = useChat((s) => s.messages, model);
  const messageOrder = useChat((s) => s.messageOrder, model);
  const hasOlder = useChat((s) => s.hasOlderMessages, model);
  const loadingOlder = useChat((s) => s.loadingOlder, model);
  const flashId = useChat((s) => s.flashMessageId, model);
  const jumping = useChat((s) => s.jumpingToMessageId !== null, model);
  const typing = useChat((s) => s.typingMembers, model);
  const serverPins = useChat((s) => s.serverPinnedMessages, model);
  const listed = useChatGroups((s) => (chatId === null ? null : (s.groups.find((g) => String(g.id) === chatId) ?? null)), groups);
  const participants = useParticipants(model);
  const titleOf = useChatTitle();

  useEffect(() => model.setCurrentUserNickname(nickname), [model, nickname]);

  useEffect(() => {
    if (chatId === null) return;
    // The renderer loads while the chat does.
    preloadMessageText();
    void model.initChat(chatId, { callback: () => groups.markChatSeen(chatId) });
  }, [model, groups, chatId]);

  // Leaving the screen cancels the chat's requests; the chat goes to the recent-chat memory.
  useEffect(() => () => model.clearChat(), [model]);

  // Blocks are recomputed only when the content changed, so the list re-renders only then.
  const blocks = useMemo(() => model.messagesArray(), [model, messages, messageOrder]);
  const pins = useMemo(() => model.pinnedThreadMessages(), [model, messages, messageOrder, serverPins]);

  const jumpTo = async (messageId: string) => {
    if (!(await model.jumpToMessage(messageId))) {
      toast.info(t('chat_view.not_found'));
      return;
    }
    const hash = model.messagesArray().find((block) =>
      [block.question, ...block.answers].some((m) => [m.id, m.uuid, m.network_response_id].some((id) => id != null && String(id) === messageId)),
    )?.message_hash;
    // The list takes the new blocks in this render; bring the message into view after it.
    requestAnimationFrame(() => {
      if (hash) list.current?.showBlock(hash);
      model.flashMessage(messageId);
    });
  };

  if (chatId === null) {
    return (
      <section className="chat-screen">
        <PageHeader className="chat-screen__header" title={t('screens.chat')} />
        <EmptyState icon={<ChatBubbleIcon size={32} />} title={t('chat_view.choose_chat')} testId="chat-none" />
      </section>
    );
  }

  const current = openId === chatId;
  const title = groupName ?? (listed ? titleOf(listed, chatId) : current && status === 'success' ? titleOf({ name: '' }, chatId) : '');
  let body;
  if (!current || (loading && blocks.length === 0)) {
    body = <Spinner size="lg" label={t('common.loading')} className="chat-screen__spinner" />;
  } else if (status === 'error') {
    const unavailable = failure === CHAT_UNAVAILABLE;
    body = (
      <EmptyState
        testId={unavailable ? 'chat-unavailable' : 'chat-failed'}
        title={t(unavailable ? 'chat_view.unavailable_title' : 'chat_view.load_failed_title')}
        text={unavailable ? t('chat_view.unavailable_text') : (failure ?? undefined)}
        action={
          unavailable ? undefined : <Button onClick={() => void model.initChat(chatId, { force: true })}>{t('common.retry')}</Button>
        }
      />
    );
  } else if (blocks.length === 0) {
    body = <EmptyState title={t('chat_view.empty')} testId="chat-empty" />;
  } else {
    body = (
      <MessageList
        key={chatId}
        ref={list}
        blocks={blocks}
        ownNickname={nickname}
        flashId={flashId}
        hasOlder={hasOlder}
        loadingOlder={loadingOlder}
        onReachTop={() => void model.loadOlderMessages()}
      />
    );
  }

  return (
    <section
      className="chat-screen"
      data-testid="chat-screen"
      data-chat-id={chatId}
      data-fresh={current && fresh ? 'true' : 'false'}
      data-block-count={current ? blocks.length : 0}
    >
      <PageHeader
        className="chat-screen__header"
        leading={title !== '' && <Avatar name={title} size={36} />}
        title={title}
        subtitle={participants !== '' ? <span className="chat-screen__participants">{participants}</span> : undefined}
        actions={
          pins.length > 0 && (
            <Menu
              label={t('chat_view.pins', { count: pins.length })}
              icon={<PinIcon />}
              testId="chat-pins"
              items={pins.map((pin) => ({
                label: `${pin.author ? `${pin.author}: ` : ''}${pin.preview}`,
                onSelect: () => void jumpTo(pin.id),
              }))}
            />
          )
        }
      />
      {hasLeft && blocks.length > 0 && (
        <p className="chat-screen__notice" role="status">
          {t('chat_view.left_notice')}
        </p>
      )}
      <div className="chat-screen__body">
        {body}
        {jumping && (
          <div className="chat-screen__jumping" role="status">
            <Spinner size="sm" />
            {t('chat_view.jumping')}
          </div>
        )}
      </div>
      <TypingLine names={current ? typing : []} />
      {current && status === 'success' && !hasLeft && <Composer model={model} />}
    </section>
  );
}
