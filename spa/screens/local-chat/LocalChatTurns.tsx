import { forwardRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalChatTurn } from '../../lib/local-chat-storage';
import { EmptyState, IconButton, Spinner } from '../../ui';
import { SpeakerIcon } from '../icons/LocalAiIcons';
import { ChatMessageSpeaking } from '../speech/ChatMessageSpeaking';
import { useReadAloudAction } from '../speech/read-aloud';

function ReadAloudButton({ turn }: { turn: LocalChatTurn }) {
  const action = useReadAloudAction({ id: turn.id, text: turn.content }, () => undefined);
  if (!action) return null;
  return (
    <IconButton
      size="sm"
      className="lc-turn__action"
      label={action.label}
      icon={<SpeakerIcon size={16} />}
      onClick={action.onSelect}
      testId="local-chat-read-aloud"
    />
  );
}

export interface LocalChatTurnsProps {
  modelName: string;
  turns: readonly LocalChatTurn[];
  streaming: string;
  /** The turn `streaming` is being added to, if the answer is a continuation. */
  continuingId: string | null;
  loading: boolean;
}

function Cursor() {
  return (
    <span className="lc-cursor" aria-hidden="true">
      ▍
    </span>
  );
}

/** The conversation: stored turns, the answer being written, the loading line or the empty state. */
export const LocalChatTurns = forwardRef<HTMLDivElement, LocalChatTurnsProps>(function LocalChatTurns(
  { modelName, turns, streaming, continuingId, loading },
  ref,
) {
  const { t } = useTranslation();
  return (
    <div className="lc-turns" ref={ref}>
      {turns.length === 0 && streaming === '' && (
        <EmptyState title={t('local_chat.empty_title', { name: modelName })} text={t('local_chat.empty_text')} testId="local-chat-empty" />
      )}
      {turns.map((turn) => (
        <div key={turn.id} className={`lc-turn lc-turn--${turn.role}`} data-testid="local-chat-turn" data-role={turn.role}>
          <p className="lc-turn__text">
            {turn.content}
            {turn.id === continuingId && (
              <>
                {streaming}
                <Cursor />
              </>
            )}
          </p>
          {turn.role === 'assistant' && (
            <div className="lc-turn__footer">
              <ReadAloudButton turn={turn} />
              <ChatMessageSpeaking messageId={turn.id} />
            </div>
          )}
        </div>
      ))}
      {streaming !== '' && continuingId === null && (
        <div className="lc-turn lc-turn--assistant" data-testid="local-chat-streaming">
          <p className="lc-turn__text">
            {streaming}
            <Cursor />
          </p>
        </div>
      )}
      {loading && (
        <div className="lc-loading" role="status" data-testid="local-chat-loading">
          <Spinner size="sm" />
          {t('local_chat.loading_model')}
        </div>
      )}
    </div>
  );
});
