import { memo, useCallback, useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import type { StoreApi } from 'zustand/vanilla';
import type { LocalChatTurn } from '@/lib/local-chat-storage';
import type { AnswerStats } from '@/model/local-ai/catalog';
import type { LocalChatState } from '@/model/local-ai/local-chat';
import { EmptyState, IconButton, Spinner } from '@/ui';
import { CheckIcon, CopyIcon, RegenerateIcon, SpeakerIcon } from '@/ui/icons/local-ai';
import { ChatMessageSpeaking } from '@/screens/speech/ChatMessageSpeaking';
import { useReadAloudAction } from '@/screens/speech/read-aloud';
import { useCopyText } from '@/ui/use-copy-text';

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
  const { copied, copy } = useCopyText();
  return (
    <IconButton
      size="sm"
      className="lc-turn__action"
      label={copied ? t('common.copied') : t('common.copy')}
      icon={copied ? <CheckIcon size={16} /> : <CopyIcon size={16} />}
      onClick={() => void copy(text)}
      testId="local-chat-copy"
    />
  );
}

export interface LocalChatTurnsProps {
  modelName: string;
  /** The chat's state: the turns, and the answer being written, which only its own turn follows. */
  store: StoreApi<LocalChatState>;
  loading: boolean;
  /** Shown beside "Loading model…": the way to cancel it. */
  loadingAction?: ReactNode;
  /** Given while the last answer may be written again; keep it the same function between renders. */
  onRegenerate?: (() => void) | undefined;
}

function Cursor() {
  return (
    <span className="lc-cursor" aria-hidden="true">
      ▍
    </span>
  );
}

/** The answer as it grows. The only part of the chat that draws again for each token. */
function StreamingText({ store, onGrow }: { store: StoreApi<LocalChatState>; onGrow: () => void }) {
  const text = useStore(store, (s) => s.streaming);
  useEffect(onGrow, [text, onGrow]);
  return (
    <>
      {text}
      <Cursor />
    </>
  );
}

/** A new answer while it is written; a continued one grows inside its stored turn instead. */
function StreamingTurn({ store, onGrow }: { store: StoreApi<LocalChatState>; onGrow: () => void }) {
  const writing = useStore(store, (s) => s.streaming !== '' && s.continuingId === null);
  if (!writing) return null;
  return (
    <div className="lc-turn lc-turn--assistant" data-testid="local-chat-streaming">
      <p className="lc-turn__text">
        <StreamingText store={store} onGrow={onGrow} />
      </p>
    </div>
  );
}

interface StoredTurnProps {
  turn: LocalChatTurn;
  /** The answer is being continued: what is added shows after its text. */
  continuing: boolean;
  speed: AnswerStats | null;
  onRegenerate: (() => void) | undefined;
  store: StoreApi<LocalChatState>;
  onGrow: () => void;
}

// Memoised on its props, which stay the same while tokens arrive: a long conversation does not draw
// all its turns again for every token.
const StoredTurn = memo(function StoredTurn({ turn, continuing, speed, onRegenerate, store, onGrow }: StoredTurnProps) {
  const { t, i18n } = useTranslation();
  return (
    <div className={`lc-turn lc-turn--${turn.role}`} data-testid="local-chat-turn" data-role={turn.role}>
      <p className="lc-turn__text">
        {turn.content}
        {continuing && <StreamingText store={store} onGrow={onGrow} />}
      </p>
      {turn.role === 'assistant' && !continuing && (
        <div className="lc-turn__footer">
          <CopyButton text={turn.content} />
          {onRegenerate && (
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
          {speed && (
            <span className="lc-turn__speed" data-testid="local-chat-speed">
              {t('local_chat.speed', {
                speed: new Intl.NumberFormat(i18n.language, { maximumFractionDigits: 1 }).format(speed.tokensPerSecond),
              })}
            </span>
          )}
        </div>
      )}
    </div>
  );
});

/** The conversation: stored turns, the answer being written, the loading line or the empty state. */
export function LocalChatTurns({ modelName, store, loading, loadingAction, onRegenerate }: LocalChatTurnsProps) {
  const { t } = useTranslation();
  const turns = useStore(store, (s) => s.turns);
  const continuingId = useStore(store, (s) => s.continuingId);
  const speed = useStore(store, (s) => s.speed);
  const quiet = useStore(store, (s) => s.streaming === '');
  const lastId = turns.at(-1)?.id;

  // After every change of the turns or of the answer being written, the end comes into view on the
  // next frame; tokens that arrive within one frame scroll once.
  const list = useRef<HTMLDivElement>(null);
  const frame = useRef(0);
  const scrollToEnd = useCallback(() => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      const element = list.current;
      element?.scrollTo?.({ top: element.scrollHeight, behavior: 'smooth' });
    });
  }, []);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  useEffect(scrollToEnd, [turns, scrollToEnd]);

  return (
    <div className="lc-turns" ref={list}>
      {turns.length === 0 && quiet && (
        <EmptyState title={t('local_chat.empty_title', { name: modelName })} text={t('local_chat.empty_text')} testId="local-chat-empty" />
      )}
      {turns.map((turn) => (
        <StoredTurn
          key={turn.id}
          turn={turn}
          continuing={turn.id === continuingId}
          speed={speed?.turnId === turn.id ? speed.stats : null}
          onRegenerate={turn.id === lastId ? onRegenerate : undefined}
          store={store}
          onGrow={scrollToEnd}
        />
      ))}
      <StreamingTurn store={store} onGrow={scrollToEnd} />
      {loading && (
        <div className="lc-loading" role="status" data-testid="local-chat-loading">
          <Spinner size="sm" />
          {t('local_chat.loading_model')}
          {loadingAction}
        </div>
      )}
    </div>
  );
}
