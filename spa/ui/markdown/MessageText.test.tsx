// @vitest-environment happy-dom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { renderScreen } from '@/test/render';
import { grammarFor } from './highlight';
import { MarkdownBody } from './MarkdownBody';
import { MessageText } from './MessageText';
import { renderStreamedMessage } from '@/test/stream-harness';

// Counts the highlighter's work, to show that re-rendering a message does not highlight again.
const highlighter = vi.hoisted(() => ({ calls: [] as string[] }));
vi.mock('lowlight', async (importOriginal) => {
  const original = await importOriginal<typeof import('lowlight')>();
  return {
    ...original,
    createLowlight: (...args: Parameters<typeof original.createLowlight>) => {
      const lowlight = original.createLowlight(...args);
      const highlight = lowlight.highlight;
      lowlight.highlight = (language, code, options) => {
        highlighter.calls.push(code);
        return highlight(language, code, options);
      };
      return lowlight;
    },
  };
});

const html = (container: HTMLElement) => container.innerHTML;
const codeOf = (container: HTMLElement) => [...container.querySelectorAll('[data-testid="code-block"] code')] as HTMLElement[];
/** Waits until `check` passes, letting React render what arrived (a grammar, the lazy renderer) before each try. */
const settle = (check: () => void) =>
  vi.waitFor(
    async () => {
      await act(() => Promise.resolve());
      check();
    },
    { timeout: 10_000, interval: 20 },
  );

describe('GitHub-flavoured Markdown', () => {
  it.each([
    { name: 'paragraphs', text: 'one\n\ntwo', selector: 'p', count: 2 },
    { name: 'emphasis and strikethrough', text: '**bold** _it_ ~~gone~~', selector: 'strong, em, del', count: 3 },
    { name: 'bullet list', text: '- a\n- b\n- c', selector: 'ul > li', count: 3 },
    { name: 'numbered list', text: '1. a\n2. b', selector: 'ol > li', count: 2 },
    { name: 'task list', text: '- [ ] open\n- [x] done', selector: 'input[type="checkbox"][disabled]', count: 2 },
    { name: 'table', text: '| h1 | h2 |\n|---|--:|\n| a | b |\n| c | d |', selector: 'table th, table td', count: 6 },
    { name: 'quote', text: '> quoted\n> more', selector: 'blockquote p', count: 1 },
    { name: 'inline code', text: 'run `npm test` now', selector: 'p > code', count: 1 },
    { name: 'fenced code', text: '```\nplain\n```', selector: '[data-testid="code-block"] pre code', count: 1 },
    { name: 'heading', text: '## Title', selector: 'h2', count: 1 },
    { name: 'link', text: '[site](https://ok.example/)', selector: 'a[href="https://ok.example/"]', count: 1 },
  ])('$name', async ({ text, selector, count }) => {
    const { container } = await renderScreen(<MarkdownBody text={text} />);
    expect(container.querySelectorAll(selector), html(container)).toHaveLength(count);
  });

  it('a wide table scrolls inside its own box', async () => {
    const { container } = await renderScreen(<MarkdownBody text={'| a | b |\n|---|---|\n| 1 | 2 |'} />);
    expect(container.querySelector('.md-table > table')).not.toBeNull();
  });
});

describe('line breaks', () => {
  it.each([
    { name: '"<br>" in a paragraph', text: 'one<br>two', breaks: 1 },
    { name: 'every spelling of the tag', text: 'a<br/>b<BR>c<br />d', breaks: 3 },
    { name: '"<br>" on a line of its own keeps the Markdown after it', text: '<br>\n**bold**', breaks: 2, selector: 'strong' },
    { name: '"<br>" in a table cell keeps the table', text: '| a |\n|---|\n| one<br>two |', breaks: 1, selector: 'td' },
    { name: 'a line feed inside a paragraph', text: 'one\ntwo', breaks: 1 },
    { name: '"<br>" in inline code stays as written', text: '`a<br>b`', breaks: 0, literal: 'a<br>b' },
    { name: '"<br>" in a code block stays as written', text: '```\na<br>b\n```', breaks: 0, literal: 'a<br>b' },
  ])('$name', async ({ text, breaks, selector, literal }) => {
    const { container } = await renderScreen(<MarkdownBody text={text} />);
    expect(container.querySelectorAll('br'), html(container)).toHaveLength(breaks);
    if (selector) expect(container.querySelector(selector), html(container)).not.toBeNull();
    if (literal) expect(container.textContent).toContain(literal);
  });
});

describe('code blocks', () => {
  it('show the fence language and copy exactly the code', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    vi.spyOn(navigator, 'clipboard', 'get').mockReturnValue({ writeText } as unknown as Clipboard);
    const code = 'const a = 1;\n\n  indented();';
    const { container } = await renderScreen(<MarkdownBody text={'```ts\n' + code + '\n```'} />);
    expect(container.querySelector('.md-code__language')?.textContent).toBe('ts');
    const button = container.querySelector<HTMLButtonElement>('[data-testid="code-copy"]')!;
    expect(button.textContent).toBe('Copy code');
    await act(async () => button.click());
    expect(writeText).toHaveBeenCalledWith(code);
    expect(button.textContent).toBe('Copied');
    vi.restoreAllMocks();
  });

  it.each([
    { name: 'its own name', fence: 'python' },
    { name: 'an alias', fence: 'py' },
    { name: 'any letter case', fence: 'PyThOn' },
  ])('a known language highlights, named by $name', async ({ fence }) => {
    const { container } = await renderScreen(<MarkdownBody text={`\`\`\`${fence}\ndef f_${fence}(): return 1\n\`\`\``} />);
    await settle(() => expect(codeOf(container)[0]?.dataset.highlighted).toBe('true'));
    expect(container.querySelector('.md-code .hljs-keyword')?.textContent).toBe('def');
  });

  it.each(['brainfart', 'constructor', '__proto__', 'toString'])('the language word "%s" names no grammar', (word) => {
    expect(grammarFor(word)).toBeNull();
  });

  it('a block of an unknown language stays plain text', async () => {
    const { container } = await renderScreen(<MarkdownBody text={'```constructor\nx = 1\n```\n```python\nkeep = 1\n```'} />);
    await settle(() => expect(codeOf(container)[1]?.dataset.highlighted).toBe('true'));
    expect(codeOf(container)[0]?.dataset.highlighted).toBe('false');
    expect(codeOf(container)[0]?.textContent).toBe('x = 1');
  });
});

describe('a streaming answer', () => {
  it('highlights each code block once, and the block being written only when it is complete', async () => {
    // The grammar is loaded before the stream so that every render below is synchronous.
    const { container: warm } = await renderScreen(<MarkdownBody text={'```python\nwarm = 0\n```'} />);
    await settle(() => expect(codeOf(warm)[0]?.dataset.highlighted).toBe('true'));

    const first = 'first = 1\nprint(first)';
    const second = 'second = 2\nprint(second)';
    const answer = `Here:\n\n\`\`\`python\n${first}\n\`\`\`\n\nand then\n\n\`\`\`python\n${second}\n\`\`\`\n`;
    highlighter.calls.length = 0;
    const { container, show } = await renderStreamedMessage();
    for (let end = 1; end <= answer.length; end += 4) {
      const shown = answer.slice(0, end);
      await show({ text: shown, streaming: true });
      // Inside an open fence the last block is the one being written: not highlighted while it grows.
      const insideFence = shown.split('```').length % 2 === 0;
      if (insideFence) expect(codeOf(container).at(-1)?.dataset.highlighted).toBe('false');
    }
    await show({ text: answer, streaming: true });
    expect(codeOf(container).map((c) => c.dataset.highlighted)).toEqual(['true', 'false']);

    await show({ text: answer, streaming: false });
    expect(codeOf(container).map((c) => c.dataset.highlighted)).toEqual(['true', 'true']);
    expect(highlighter.calls).toEqual([first, second]);
  });
});

describe('MessageText', () => {
  it('loads the renderer on demand and shows the Markdown', async () => {
    const { container } = await renderScreen(<MessageText text={'**hello**<br>world'} />);
    await settle(() => expect(container.querySelector('[data-testid="message-text"] strong')?.textContent).toBe('hello'));
    expect(container.querySelectorAll('br')).toHaveLength(1);
  });
});
