import { forwardRef, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { LocalChatTurn } from '../../lib/local-chat-storage';
import type { AnswerStats } from '../../lib/local-llm';
import { EmptyState, IconButton, Spinner } from '../../ui';
import { CheckIcon, CopyIcon, RegenerateIcon, SpeakerIcon } from '../icons/LocalAiIcons';
import { ChatMessageSpeaking } from '../speech/ChatMessageSpeaking';
import { useReadAloudAction } from '../speech/read-aloud';

/** How long the copy button shows that it copied. */
const COPIED_MARK_MS = 1500;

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

function CopyButton({ text }: { text: string }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS);
    } catch {
      // Without clipboard access the answer stays on screen to select by hand.
    }
  };
  return (
    <IconButton
      size="sm"
      className="lc-turn__action"
      label={copied ? t('common.copied') : t('common.copy')}
      icon={copied ? <CheckIcon size={16} /> : <CopyIcon size={16} />}
      onClick={() => void copy()}
      testId="local-chat-copy"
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
  /** Shown beside "Loading model…": the way to cancel it. */
  loadingAction?: ReactNode;
  /** How fast an answer of this opening was written. */
  speed: { turnId: string; stats: AnswerStats } | null;
  /** Given while the last answer may be written again. */
  onRegenerate?: (() => void) | undefined;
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
  { modelName, turns, streaming, continuingId, loading, loadingAction, speed, onRegenerate },
  ref,
) {
  const { t, i18n } = useTranslation();
  const lastId = turns.at(-1)?.id;
  const speedText = (stats: AnswerStats) =>
    t('local_chat.speed', { speed: new Intl.NumberFormat(i18n.language, { maximumFractionDigits: 1 }).format(stats.tokensPerSecond) });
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
          {turn.role === 'assistant' && turn.id !== continuingId && (
            <div className="lc-turn__footer">
              <CopyButton text={turn.content} />
              {turn.id === lastId && onRegenerate && (
                <IconButton
                  size="sm"
                  className="lc-turn__action"
                  label={t('local_chat.regenerate')}
                  icon={<RegenerateIcon size={16} />}
                  onClick={onRegenerate}
                  testId="local-chat-regenerate"
                />
              )}
              <ReadAloudButton turn={turn} />
              <ChatMessageSpeaking messageId={turn.id} />
              {speed?.turnId === turn.id && (
                <span className="lc-turn__speed" data-testid="local-chat-speed">
                  {speedText(speed.stats)}
                </span>
              )}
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
          {loadingAction}
        </div>
      )}
    </div>
  );
});
