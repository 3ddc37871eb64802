import { useTranslation } from 'react-i18next';

/** Who is typing in the chat, under the messages; the line keeps its height so nothing jumps. */
export function TypingLine({ names }: { names: readonly string[] }) {
  const { t } = useTranslation();
  let text = '';
  if (names.length === 1) text = t('chat_view.typing_single', { name: names[0] });
  else if (names.length === 2) text = t('chat_view.typing_pair', { first: names[0], second: names[1] });
  else if (names.length > 2) text = t('chat_view.typing_several', { count: names.length });
  return (
    <p className="typing-line" data-testid="typing-line" aria-live="polite">
      {text !== '' && (
        <span className="typing-dots" aria-hidden="true">
          <span />
          <span />
          <span />
        </span>
      )}
      {text}
    </p>
  );
}
