import { useLayoutEffect, useRef, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { SendIcon, StopIcon } from '@/ui/icons/local-ai';
import { IconButton } from '@/ui';

const MIN_HEIGHT = 40;
const MAX_HEIGHT = 120;

export interface LocalChatComposerProps {
  value: string;
  busy: boolean;
  generating: boolean;
  onChange: (text: string) => void;
  onSend: () => void;
  onStop: () => void;
}

/** The input that grows with its text, and a send button that turns into stop while answering. */
export function LocalChatComposer({ value, busy, generating, onChange, onSend, onStop }: LocalChatComposerProps) {
  const { t } = useTranslation();
  const input = useRef<HTMLTextAreaElement>(null);
  const empty = value.trim() === '';

  useLayoutEffect(() => {
    const element = input.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, element.scrollHeight))}px`;
  }, [value]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // Enter sends, Shift+Enter breaks the line; a running input method keeps its Enter.
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (!empty && !busy) onSend();
  };

  return (
    <div className="lc-composer">
      <textarea
        ref={input}
        className="lc-composer__input composer-input"
        rows={1}
        value={value}
        placeholder={t('local_chat.placeholder')}
        // The model loads when the chat opens: the first question can be written meanwhile.
        readOnly={generating}
        aria-busy={busy}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        data-testid="local-chat-input"
      />
      {generating ? (
        <IconButton variant="danger" label={t('local_chat.stop')} icon={<StopIcon size={18} />} onClick={onStop} testId="local-chat-stop" />
      ) : (
        <IconButton
          variant="filled"
          label={t('local_chat.send')}
          icon={<SendIcon size={18} />}
          disabled={empty || busy}
          onClick={onSend}
          testId="local-chat-send"
        />
      )}
    </div>
  );
}
