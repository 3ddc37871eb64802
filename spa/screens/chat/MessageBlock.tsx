import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { idText, messageText, parseTime, type MessageRecord, type Reaction } from '@/api/chat-records';
import { answerState, isPendingAnswer, isPlaceholderQuestion, type Block } from '@/model/chat/chat-blocks';
import { Avatar } from '@/ui';
import { PinIcon } from '@/ui/icons/chat';
import { MessageCitations, MessageText } from '@/ui/markdown';
import { ChatMessageSpeaking } from '../speech/ChatMessageSpeaking';
import { AnswerActions, AnswerStatusLine, RetrySend } from './composer/AnswerExtras';

export interface BlockView {
  block: Block;
  /** The user's own nickname: their messages sit on the other side and carry read receipts. */
  ownNickname: string | null;
  flashId: string | null;
}

const ERROR_TITLES: Record<string, 'error_quorble' | 'error_provider' | 'error_local'> = {
  quorble_error: 'error_quorble',
  api_provider_error: 'error_provider',
  local_llm_error: 'error_local',
};

function textOf(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function isPinned(record: MessageRecord): boolean {
  return Boolean(textOf(record.pinned) || textOf(record.pinned_at));
}

function isFlashed(record: MessageRecord, flashId: string | null): boolean {
  if (flashId === null) return false;
  return [record.id, record.uuid, record.network_response_id].some((id) => idText(id) === flashId);
}

export function isOwnQuestion(question: MessageRecord, ownNickname: string | null): boolean {
  const sender = textOf(question.sender_nickname);
  return sender === '' || sender === ownNickname;
}

function MessageTime({ at }: { at: unknown }) {
  const { i18n } = useTranslation();
  const time = parseTime(at);
  if (time === null) return null;
  const date = new Date(time);
  return (
    <time className="message__time" dateTime={date.toISOString()} title={date.toLocaleString(i18n.language)}>
      {new Intl.DateTimeFormat(i18n.language, { hour: 'numeric', minute: '2-digit' }).format(date)}
    </time>
  );
}

function Reactions({ reactions }: { reactions: Reaction[] | undefined }) {
  if (!Array.isArray(reactions) || reactions.length === 0) return null;
  return (
    <ul className="message__reactions">
      {reactions.map((reaction) => (
        <li
          key={reaction.emoji}
          className={`message__reaction${reaction.reacted_by_me ? ' message__reaction--mine' : ''}`}
          title={Array.isArray(reaction.nicknames) ? reaction.nicknames.join(', ') : undefined}
        >
          {reaction.emoji} {reaction.count}
        </li>
      ))}
    </ul>
  );
}

function PinMark() {
  const { t } = useTranslation();
  return (
    <span className="message__pin" title={t('chat_view.pinned')} aria-label={t('chat_view.pinned')}>
      <PinIcon size={12} />
    </span>
  );
}

function Question({ question, own, flashed }: { question: MessageRecord; own: boolean; flashed: boolean }) {
  const { t } = useTranslation();
  if (textOf(question.system_event) !== '') {
    const event = textOf(question.system_event);
    return <p className="message-system">{event === 'contact_removed' ? t('chat_view.contact_removed') : messageText(question) || event}</p>;
  }
  const author = own ? t('chat_view.you') : textOf(question.user_name) || textOf(question.sender_nickname);
  const removed = Boolean(question.content_deleted_at);
  const status = question.optimisticStatus;
  const seenBy = own && Array.isArray(question.seen_by) ? question.seen_by.map((r) => textOf(r?.nickname)).filter(Boolean) : [];
  return (
    <div
      className={`message message--question${own ? ' message--own' : ''}${flashed ? ' message--flash' : ''}`}
      data-testid="message-question"
      data-message-id={idText(question.id) ?? undefined}
    >
      {!own && <Avatar name={author || '?'} size={32} />}
      <div className="message__body">
        <div className="message__meta">
          <span className="message__author">{author}</span>
          <MessageTime at={question.created_at} />
          {question.edited_at && <span className="message__note">{t('chat_view.edited')}</span>}
          {question.forwarded_from ? <span className="message__note">{t('chat_view.forwarded')}</span> : null}
          {isPinned(question) && <PinMark />}
        </div>
        <div className={`message__bubble${question.fork_context ? ' message__bubble--context' : ''}`}>
          {question.fork_context && <p className="message__context-title">{t('chat_view.fork_context')}</p>}
          {removed ? <p className="message__removed">{t('chat_view.removed')}</p> : <MessageText text={messageText(question)} />}
        </div>
        <Reactions reactions={question.reactions} />
        {status && (
          <p className={`message__status message__status--${status}`}>
            {t(`chat_view.status_${status}`)} <RetrySend question={question} />
          </p>
        )}
        {seenBy.length > 0 && <p className="message__seen">{t('chat_view.seen_by', { names: seenBy.join(', ') })}</p>}
      </div>
    </div>
  );
}

function Answer({ answer, flashed }: { answer: MessageRecord; flashed: boolean }) {
  const { t } = useTranslation();
  const name = textOf(answer.assistant?.name) || textOf(answer.assistant_name) || t('chat_view.assistant');
  const text = messageText(answer);
  const pending = isPendingAnswer(answer);
  const failed = answerState(answer) === 'error';
  const id = idText(answer.id);
  const errorTitle = t(`chat_view.${ERROR_TITLES[textOf(answer.error_type)] ?? 'error_generic'}`);
  return (
    <div
      className={`message message--answer${flashed ? ' message--flash' : ''}`}
      data-testid="message-answer"
      data-message-id={idText(answer.id) ?? undefined}
    >
      <Avatar name={name} size={32} />
      <div className="message__body">
        <div className="message__meta">
          <span className="message__author">{name}</span>
          <MessageTime at={answer.created_at} />
          {isPinned(answer) && <PinMark />}
        </div>
        {text !== '' && <MessageText text={text} streaming={pending && answer.stopped !== true} />}
        <AnswerStatusLine answer={answer} blockHash={textOf(answer.message_hash)} messageType={null} />
        {failed && (
          <div className="message__error" role="note">
            <strong>{errorTitle}</strong>
            {textOf(answer.error_message) !== '' && <span>{textOf(answer.error_message)}</span>}
          </div>
        )}
        <MessageCitations citations={answer.citations} />
        <Reactions reactions={answer.reactions} />
        <AnswerActions answer={answer} />
        {id !== null && <ChatMessageSpeaking messageId={id} />}
      </div>
    </div>
  );
}

/** Hidden answers: removed, or in the state "deleted". */
function isShownAnswer(answer: MessageRecord): boolean {
  return !answer.deleted_at && answerState(answer) !== 'deleted';
}

/** One block: the user's message, then each assistant's answer to it. */
export const MessageBlock = memo(function MessageBlock({ block, ownNickname, flashId }: BlockView) {
  const { question } = block;
  return (
    <article className="message-block" data-testid="message-block" data-hash={block.message_hash}>
      {!isPlaceholderQuestion(question) && (
        <Question question={question} own={isOwnQuestion(question, ownNickname)} flashed={isFlashed(question, flashId)} />
      )}
      {block.answers.filter(isShownAnswer).map((answer, i) => (
        <Answer key={idText(answer.id) ?? `${block.message_hash}:${i}`} answer={answer} flashed={isFlashed(answer, flashId)} />
      ))}
    </article>
  );
});
