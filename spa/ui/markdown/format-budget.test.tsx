// @vitest-environment happy-dom
/**
 * One message must never stop the page. Texts that could keep the parser busy are formatted in a
 * worker while their plain text shows; one the worker cannot finish within its budget stays text.
 * (Test pages run the fake worker of test/fake-format-worker.ts with a short budget.)
 */
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FAKE_WORKER_BUDGET_MS, FAKE_WORKER_GIVES_UP_AT, FakeFormatWorker } from '@/test/fake-format-worker';
import { renderScreen } from '@/test/render';
import { resetFormatQueue, setFormatWorker, type FormatWorker } from './format-queue';
import { MarkdownBody } from './MarkdownBody';
import { MAX_ELEMENTS } from './parse';
import { MessageText } from './MessageText';
import { renderStreamedMessage } from '@/test/stream-harness';

const settle = (check: () => void) =>
  vi.waitFor(
    async () => {
      await act(() => Promise.resolve());
      check();
    },
    { timeout: 5_000, interval: 20 },
  );

/** An ordinary long answer: more Markdown than is formatted on the page. */
const LONG_ANSWER = Array.from({ length: 40 }, (_, i) => `**Point ${i}**: see \`item_${i}\` and [doc ${i}](https://ok.example/${i})`).join('\n\n');

afterEach(() => {
  FakeFormatWorker.release();
  resetFormatQueue();
  FakeFormatWorker.posted.length = 0;
});

describe('formatting budget', () => {
  it('a short message is formatted at once, without the worker', async () => {
    const { container } = await renderScreen(<MarkdownBody text={'**hi** [a](https://ok.example/)'} />);
    expect(container.querySelector('strong')?.textContent).toBe('hi');
    expect(FakeFormatWorker.posted).toEqual([]);
  });

  it('a long answer shows its start as plain text until the worker has formatted it', async () => {
    FakeFormatWorker.holding = true;
    const { container } = await renderScreen(<MarkdownBody text={LONG_ANSWER} />);
    // Its start: a long text is laid out once, when it is formatted.
    expect(container.querySelector('p[aria-busy="true"]')?.textContent).toBe(`${LONG_ANSWER.slice(0, 1000)}…`);
    FakeFormatWorker.release();
    await settle(() => expect(container.querySelectorAll('strong')).toHaveLength(40));
    expect(container.querySelectorAll('a[href^="https://ok.example/"]')).toHaveLength(40);
    expect(FakeFormatWorker.posted).toEqual([LONG_ANSWER]);
  });

  it('a message shown again takes its tree from before', async () => {
    const first = await renderScreen(<MarkdownBody text={LONG_ANSWER} />);
    await settle(() => expect(first.container.querySelectorAll('strong')).toHaveLength(40));
    const again = await renderScreen(<MarkdownBody text={LONG_ANSWER} />);
    expect(again.container.querySelectorAll('strong')).toHaveLength(40);
    expect(FakeFormatWorker.posted).toHaveLength(1);
  });

  it('past the budget the start shows as text, and "Show as text" shows all of it', async () => {
    const text = '*a'.repeat(FAKE_WORKER_GIVES_UP_AT);
    const view = await renderScreen(<MarkdownBody text={text} />);
    await settle(() => expect(view.q('[data-testid="message-text-only"]')).not.toBeNull());
    expect(view.text()).toContain('This message is too complex to format.');
    const shown = view.q('.md-text-only__text')!.textContent!;
    expect(shown.length).toBeLessThan(1100);
    expect(text.startsWith(shown.replace(/…$/, ''))).toBe(true);
    await view.click(view.byRole('button', 'Show as text'));
    expect(view.q('.md-text-only__text')?.textContent).toBe(text);
    expect(view.q('button')).toBeNull();
  });

  it('a text that would put more elements on the page than a message may shows as text', async () => {
    const text = '*a* '.repeat(MAX_ELEMENTS + 1);
    const view = await renderScreen(<MarkdownBody text={text} />);
    await settle(() => expect(view.q('[data-testid="message-text-only"]')).not.toBeNull());
    expect(view.qa('em')).toHaveLength(0);
  });

  it('a worker that cannot start leaves long texts as text at once, not after the budget', async () => {
    const broken: FormatWorker = {
      onmessage: null,
      onerror: null,
      postMessage() {
        queueMicrotask(() => broken.onerror?.(new ErrorEvent('error')));
      },
      terminate: () => undefined,
    };
    setFormatWorker(() => broken, 60_000);
    try {
      const view = await renderScreen(<MarkdownBody text={LONG_ANSWER} />);
      await settle(() => expect(view.q('[data-testid="message-text-only"]')).not.toBeNull());
    } finally {
      setFormatWorker(() => new FakeFormatWorker(), FAKE_WORKER_BUDGET_MS);
    }
  });

  it('a stuck text does not hold up the messages after it', async () => {
    const stuck = '['.repeat(FAKE_WORKER_GIVES_UP_AT) + ']'.repeat(FAKE_WORKER_GIVES_UP_AT);
    const { container } = await renderScreen(
      <>
        <MarkdownBody text={stuck} />
        <MarkdownBody text={LONG_ANSWER} />
      </>,
    );
    await settle(() => expect(container.querySelectorAll('strong')).toHaveLength(40));
    expect(container.querySelector('[data-testid="message-text-only"]')).not.toBeNull();
  });

  it('a growing answer keeps its last formatted text while the next one is formatted', async () => {
    const { container, show } = await renderStreamedMessage();
    await show({ text: LONG_ANSWER, streaming: true });
    await settle(() => expect(container.querySelectorAll('strong')).toHaveLength(40));
    await show({ text: `${LONG_ANSWER}\n\n**Point 40**`, streaming: true });
    // Never back to plain text in between: the reader sees the answer grow, not flicker.
    expect(container.querySelectorAll('strong').length).toBeGreaterThanOrEqual(40);
    await settle(() => expect(container.querySelectorAll('strong')).toHaveLength(41));
  });
});

describe('pictures from outside the service', () => {
  const text = 'Look ![chart](https://charts.example/q3.png) and ![logo](http://127.0.0.1:8787/app/files/logo.png)';

  it('the service\'s pictures load; an outside one waits behind a link to its host', async () => {
    const view = await renderScreen(<MessageText text={text} />);
    await settle(() => expect(view.qa('img').map((i) => i.getAttribute('src'))).toEqual(['http://127.0.0.1:8787/app/files/logo.png']));
    const outside = view.byTestId('outside-image');
    expect(outside.querySelector('a')?.getAttribute('href')).toBe('https://charts.example/q3.png');
    expect(outside.querySelector('a')?.textContent).toBe('chart (charts.example)');
  });

  it('"Load image" loads it and tells the caller, who remembers it for the message', async () => {
    const remembered = vi.fn();
    const view = await renderScreen(<MessageText text={text} onLoadImages={remembered} />);
    await settle(() => expect(view.q('[data-testid="outside-image"]')).not.toBeNull());
    await view.click(view.byRole('button', 'Load image'));
    expect(view.qa('img').map((i) => i.getAttribute('src'))).toEqual(['https://charts.example/q3.png', 'http://127.0.0.1:8787/app/files/logo.png']);
    expect(remembered).toHaveBeenCalledOnce();

    const reopened = await renderScreen(<MessageText text={text} imagesLoaded />);
    await settle(() => expect(reopened.container.querySelectorAll('img')).toHaveLength(2));
  });
});
