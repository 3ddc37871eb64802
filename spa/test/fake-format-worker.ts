import { act } from 'react';
import type { FormatReply, FormatRequest, FormatWorker } from '@/ui/markdown/format-queue';
import { treeForPage } from '@/ui/markdown/parse';

/** Texts longer than this stand for those the real worker is still chewing on when its budget ends. */
export const FAKE_WORKER_GIVES_UP_AT = 20_000;
/** The budget tests run with: long enough for a fake answer, short enough to wait out. */
export const FAKE_WORKER_BUDGET_MS = 300;

/**
 * The formatting worker for happy-dom, which has none: formats on the next turn of the event loop,
 * and never answers for a text over `FAKE_WORKER_GIVES_UP_AT` characters.
 */
export class FakeFormatWorker implements FormatWorker {
  static posted: string[] = [];
  /** While set, answers wait until `release` (to see what a message shows before its answer). */
  static holding = false;
  private static held: (() => void)[] = [];

  static release(): void {
    FakeFormatWorker.holding = false;
    for (const answer of FakeFormatWorker.held.splice(0)) answer();
  }

  onmessage: ((event: MessageEvent<FormatReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  private stopped = false;

  postMessage({ id, text, footnoteLabel }: FormatRequest): void {
    FakeFormatWorker.posted.push(text);
    if (text.length > FAKE_WORKER_GIVES_UP_AT) return;
    const answer = () => {
      const reply = { data: { id, tree: treeForPage(text, footnoteLabel) } } as MessageEvent<FormatReply>;
      // The page's state changes as the answer arrives, as a real worker's message would change it.
      if (!this.stopped) act(() => this.onmessage?.(reply));
    };
    setTimeout(() => (FakeFormatWorker.holding ? FakeFormatWorker.held.push(answer) : answer()), 0);
  }

  terminate(): void {
    this.stopped = true;
  }
}
