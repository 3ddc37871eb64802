import { useCallback, useEffect, useRef, useState } from 'react';

/** How long a copy control shows that it copied. */
export const COPIED_MARK_MS = 1500;

/**
 * Copies a text to the clipboard and says so for a moment: `copied` is true for `COPIED_MARK_MS`
 * after a copy that worked. Without clipboard access nothing happens; the text stays on screen to
 * select by hand.
 */
export function useCopyText(): { copied: boolean; copy: (text: string) => Promise<void> } {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = useCallback(async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS);
  }, []);
  return { copied, copy };
}
