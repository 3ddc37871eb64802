import { lazy, Suspense } from 'react';
import './message-text.css';

const loadBody = () => import('./MarkdownBody');
const MarkdownBody = lazy(loadBody);

/** Starts fetching the renderer before the first message needs it (for example when a chat opens). */
export function preloadMessageText(): void {
  void loadBody();
}

const LINE_BREAK_TAGS = /<br\s*\/?>/gi;

export interface MessageTextProps {
  /** The message or answer text: outside input, never trusted. */
  text: string;
  /** The answer is still arriving. */
  streaming?: boolean;
}

/**
 * A message's text, rendered as Markdown. The renderer loads with the first message shown; until
 * then the text shows as it is, with its line breaks.
 */
export function MessageText({ text, streaming = false }: MessageTextProps) {
  return (
    <div className="message-text" data-testid="message-text">
      <Suspense fallback={<p className="message-text__plain">{text.replace(LINE_BREAK_TAGS, '\n')}</p>}>
        <MarkdownBody text={text} streaming={streaming} />
      </Suspense>
    </div>
  );
}
