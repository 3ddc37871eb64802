import { lazy, Suspense, useMemo, useState } from 'react';
import type { ImageChoice } from './MarkdownBody';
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
  /**
   * Pictures from outside the service wait for the reader's "Load image". With these the choice is
   * kept by the caller (remembered per message); without them it lasts while the message is shown.
   */
  imagesLoaded?: boolean | undefined;
  onLoadImages?: (() => void) | undefined;
}

/**
 * A message's text, rendered as Markdown. The renderer loads with the first message shown; until
 * then the text shows as it is, with its line breaks.
 */
export function MessageText({ text, streaming = false, imagesLoaded, onLoadImages }: MessageTextProps) {
  const [loadedHere, setLoadedHere] = useState(false);
  const loaded = imagesLoaded ?? loadedHere;
  const images = useMemo<ImageChoice>(
    () => ({
      loaded,
      load: () => {
        setLoadedHere(true);
        onLoadImages?.();
      },
    }),
    [loaded, onLoadImages],
  );
  return (
    <div className="message-text" data-testid="message-text">
      <Suspense fallback={<p className="message-text__plain">{text.replace(LINE_BREAK_TAGS, '\n')}</p>}>
        <MarkdownBody text={text} streaming={streaming} images={images} />
      </Suspense>
    </div>
  );
}
