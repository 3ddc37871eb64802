// @vitest-environment happy-dom
/**
 * Messages and answers are written by other people and by assistants. Whatever they hold, the
 * rendered message runs nothing and navigates nowhere: no markup is taken from the text, and the
 * only followable addresses are absolute http, https and mailto ones, opened outside the client.
 */
import { beforeEach, describe, expect, it } from 'vitest';
import { renderScreen } from '@/test/render';
import { MessageCitations } from './Citations';
import { HOSTILE_CASES, PWN } from './hostile-texts';
import { MarkdownBody } from './MarkdownBody';
import { renderStreamedMessage } from '@/test/stream-harness';

declare global {
  interface Window {
    __pwned?: unknown;
  }
}

/** Everything Markdown, the code block and the citations may produce; any other element fails. */
const ELEMENTS = new Set(
  'div span p a strong em del code pre ul ol li blockquote table thead tbody tr th td h1 h2 h3 h4 h5 h6 hr br img input button section sup'.split(' '),
);
const ATTRIBUTES = new Set(
  'id href title target rel src alt loading referrerpolicy class type disabled checked data-testid data-highlighted data-footnotes'.split(' '),
);
const FOLLOWABLE = /^(https?:\/\/|mailto:)/i;

/** The checks every hostile input must pass, whatever else its case expects. */
function expectInert(container: HTMLElement) {
  for (const el of container.querySelectorAll('*')) {
    const tag = el.tagName.toLowerCase();
    expect(ELEMENTS, `element <${tag}>`).toContain(tag);
    for (const { name, value } of el.attributes) {
      if (name === 'style') {
        // The only inline style Markdown makes: the alignment of a table column.
        expect(value, `style on <${tag}>`).toMatch(/^text-align:\s*(left|right|center);?$/);
        continue;
      }
      expect(ATTRIBUTES, `attribute ${name} on <${tag}>`).toContain(name);
    }
    // Footnotes carry ids; prefixed, they cannot shadow the page's globals (window.location …).
    if (el.id) expect(el.id).toMatch(/^(user-content-|footnote-label$)/);
    if (tag === 'input') {
      expect(el.getAttribute('type')).toBe('checkbox');
      expect(el.hasAttribute('disabled')).toBe(true);
    }
  }
  for (const img of container.querySelectorAll('img')) expect(img.getAttribute('src')).toMatch(/^https?:\/\//);
  for (const a of container.querySelectorAll('a')) {
    expect(a.getAttribute('href')).toMatch(FOLLOWABLE);
    expect(a.getAttribute('target')).toBe('_blank');
    expect(a.getAttribute('rel')?.split(' ').sort()).toEqual(['noopener', 'noreferrer']);
  }
  expect(window.__pwned).toBeUndefined();
}

const linksOf = (container: HTMLElement) => [...container.querySelectorAll('a')].map((a) => a.getAttribute('href'));
const imagesOf = (container: HTMLElement) => [...container.querySelectorAll('img')].map((i) => i.getAttribute('src'));

describe('hostile message text', () => {
  beforeEach(() => {
    delete window.__pwned;
  });
    it.each(HOSTILE_CASES)('$name', async ({ text, shows = [], links = [], images = [] }) => {
    const { container } = await renderScreen(<MarkdownBody text={text} />);
    expectInert(container);
    for (const visible of shows) expect(container.textContent).toContain(visible);
    expect(linksOf(container)).toEqual(links);
    expect(imagesOf(container)).toEqual(images);
  });

  it('while streaming, a half-written hostile text is as inert at every length', async () => {
    const text = `Look: [x](javascript:${PWN}) <img src=x onerror="${PWN}">\n\n\`\`\`html\n<script>${PWN}</script>\n\`\`\`\n[ok](https://ok.example/)`;
    const { container, show } = await renderStreamedMessage();
    for (let end = 1; end <= text.length; end += 3) {
      await show({ text: text.slice(0, end), streaming: true });
      expectInert(container);
    }
  });
});

describe('citations', () => {
    it('link only followable addresses and show every title as text', async () => {
    const citations = [
      { title: 'Safe source', url: 'https://ok.example/paper' },
      { title: `<img src=x onerror="${PWN}">`, url: 'https://ok.example/img' },
      { title: 'Script', url: `javascript:${PWN}` },
      { title: '', url: 'data:text/html,<script>alert(1)</script>' },
      { title: 'No address' },
      'not a record',
    ];
    const { container } = await renderScreen(<MessageCitations citations={citations} />);
    expectInert(container);
    expect(linksOf(container)).toEqual(['https://ok.example/paper', 'https://ok.example/img']);
    const items = [...container.querySelectorAll('li')].map((li) => li.textContent);
    expect(items).toEqual(['Safe source', `<img src=x onerror="${PWN}">`, 'Script', 'data:text/html,<script>alert(1)</script>']);
  });
});
