import { forwardRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalChatTurn } from '../../lib/local-chat-storage';
import { SpeakerIcon } from '../icons/LocalAiIcons';
import { ChatMessageSpeaking } from '../speech/ChatMessageSpeaking';
import { useReadAloudAction } from '../speech/read-aloud';

function ReadAloudButton({ turn }: { turn: LocalChatTurn }) {
  const action = useReadAloudAction({ id: turn.id, text: turn.content }, () => undefined);
  if (!action) return null;
  return (
    <button type="button" className="lc-turn__action" aria-label={action.label} title={action.label} onClick={action.onSelect} data-testid="local-chat-read-aloud">
      <SpeakerIcon size={16} />
    </button>
  );
}

export interface LocalChatTurnsProps {
  modelName: string;
  turns: readonly LocalChatTurn[];
  streaming: string;
  loading: boolean;
}

/** The conversation: stored turns, the answer being written, the loading line or the empty state. */
export const LocalChatTurns = forwardRef<HTMLDivElement, LocalChatTurnsProps>(function LocalChatTurns(
  { modelName, turns, streaming, loading },
  ref,
) {
  const { t } = useTranslation();
  return (
    <div className="lc-turns" ref={ref}>
      {turns.length === 0 && streaming === '' && (
        <div className="lc-empty" data-testid="local-chat-empty">
          <h2>{t('local_chat.empty_title', { name: modelName })}</h2>
          <p>{t('local_chat.empty_text')}</p>
        </div>
      )}
      {turns.map((turn) => (
        <div key={turn.id} className={`lc-turn lc-turn--${turn.role}`} data-testid="local-chat-turn" data-role={turn.role}>
          <p className="lc-turn__text">{turn.content}</p>
          {turn.role === 'assistant' && (
            <div className="lc-turn__footer">
              <ReadAloudButton turn={turn} />
              <ChatMessageSpeaking messageId={turn.id} />
            </div>
          )}
        </div>
      ))}
      {streaming !== '' && (
        <div className="lc-turn lc-turn--assistant" data-testid="local-chat-streaming">
          <p className="lc-turn__text">
            {streaming}
            <span className="lc-cursor" aria-hidden="true">
              ▍
            </span>
          </p>
        </div>
      )}
      {loading && (
        <div className="lc-loading" role="status" data-testid="local-chat-loading">
          <span className="loading-view__spinner lc-loading__spinner" aria-hidden="true" />
          {t('local_chat.loading_model')}
        </div>
      )}
    </div>
  );
});
