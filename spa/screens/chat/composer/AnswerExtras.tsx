/**
 * What the sending side adds to a message block: the status line under an answer being written,
 * the regenerate control of a finished answer, and the retry of a message the service refused.
 */
import { useTranslation } from 'react-i18next';
import { idText, type MessageRecord, type MessageType } from '@/api/chat-records';
import { ChatModel, useChat, type ChatModelApi } from '@/model/chat/chat';
import { ChatSend } from '@/model/chat/chat-send';
import { isPendingAnswer } from '@/model/chat/chat-blocks';
import type { SendEngine } from '@/model/chat/send';
import { AiStatusModel, statusLineFor, useStatusEntry, type StatusLines } from '@/model/chat/status-line';
import { IconButton } from '@/ui';
import { RegenerateIcon } from '@/ui/icons/composer';

/** "Thinking…", "Searching the web…" — while the answer is on its way; "Stopped" once stopped. */
export function AnswerStatusLine({
  answer,
  blockHash,
  messageType,
  lines = AiStatusModel,
}: {
  answer: MessageRecord;
  blockHash: string;
  messageType: MessageType | number | null;
  lines?: StatusLines;
}) {
  const { t } = useTranslation();
  const entry = useStatusEntry(answer.network_response_id, blockHash, lines);
  if (answer.stopped === true) {
    return (
      <p className="answer-status answer-status--stopped" data-testid="answer-stopped">
        {t('send.stopped')}
      </p>
    );
  }
  const writing = answer.is_typing === true || (isPendingAnswer(answer) && answer.stream_complete_received !== true);
  if (!writing) return null;
  // Once text flows, only a status the service sent is worth a line.
  const hasText = [answer.message, answer.content, answer.text].some((v) => typeof v === 'string' && v !== '');
  if (!entry && hasText) return null;
  const line = statusLineFor(entry ?? { status_type: 'thinking', description: '', duration_seconds: null, timestamp: null, metadata: null }, messageType);
  const text = line.key === 'text' ? line.text : t(`send.status_${line.key}` as 'send.status_thinking');
  return (
    <p className="answer-status" role="status" data-testid="answer-status">
      <span className="answer-status__dot" aria-hidden="true" />
      {text}
    </p>
  );
}

/** Regenerate, on an answer that has settled. */
export function AnswerActions({ answer, model = ChatModel, send = ChatSend }: { answer: MessageRecord; model?: ChatModelApi; send?: SendEngine }) {
  const { t } = useTranslation();
  const busy = useChat((s) => s.sending || s.streamFrozen || s.loading, model);
  const id = idText(answer.id);
  const settled = !isPendingAnswer(answer) || answer.stream_complete_received === true;
  if (id === null || !settled || answer.is_typing) return null;
  return (
    <IconButton
      size="sm"
      label={t('send.regenerate')}
      icon={<RegenerateIcon size={16} />}
      disabled={busy}
      onClick={() => void send.regenerateAnswer(id)}
      testId="answer-regenerate"
    />
  );
}

/** "Retry" beside a message the service refused: sends it again as it was first sent. */
export function RetrySend({ question, send = ChatSend }: { question: MessageRecord; send?: SendEngine }) {
  const { t } = useTranslation();
  if (question.optimisticStatus !== 'failed') return null;
  return (
    <button type="button" className="retry-send" onClick={() => void send.retryFailedSend()} data-testid="message-retry">
      {t('send.retry')}
    </button>
  );
}
