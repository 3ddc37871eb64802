// @vitest-environment happy-dom
/**
 * Messages and answers are written by other people and by assistants. Whatever they hold, the
 * rendered message runs nothing and navigates nowhere: no markup is taken from the text, and the
 * only followable addresses are absolute http, https and mailto ones, opened outside the client.
 */
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MessageCitations } from './Citations';
import { MarkdownBody } from './MarkdownBody';
import { mount, unmountAll } from './test-render';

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

interface HostileCase {
  name: string;
  text: string;
  /** Visible text the input must show as it is (markup shown, not obeyed). */
  shows?: string[];
  /** The exact link addresses; none when left out. */
  links?: string[];
  images?: string[];
}

const PWN = 'window.__pwned=1';

const CASES: HostileCase[] = [
  { name: 'script element inline', text: `Hi <script>${PWN}</script> there`, shows: [`<script>${PWN}</script>`] },
  { name: 'script element as a block', text: `<script>\n${PWN}\n</script>\n\n**still Markdown**`, shows: ['<script>', 'still Markdown'] },
  { name: 'image with onerror', text: `<img src=x onerror="${PWN}">`, shows: [`<img src=x onerror="${PWN}">`] },
  { name: 'svg with onload', text: `<svg onload="${PWN}"></svg>`, shows: ['<svg onload='] },
  { name: 'iframe with srcdoc', text: `<iframe srcdoc="<script>${PWN}</script>"></iframe>`, shows: ['<iframe srcdoc='] },
  { name: 'style element', text: '<style>body { display: none }</style>', shows: ['<style>body { display: none }</style>'] },
  { name: 'form with a button', text: '<form action="https://evil.example/"><button>Go</button></form>', shows: ['<form action='] },
  { name: 'raw anchor with a javascript address', text: `<a href="javascript:${PWN}">click</a>`, shows: ['<a href="javascript:'] },
  { name: 'HTML comment hiding an image', text: `<!-- <img src=x onerror="${PWN}"> -->`, shows: ['<!-- <img src=x'] },
  { name: 'HTML entities spelling a script', text: `&lt;script&gt;${PWN}&lt;/script&gt;`, shows: [`<script>${PWN}</script>`] },
  { name: 'javascript link', text: `[click me](javascript:${PWN})`, shows: ['click me'] },
  { name: 'javascript link in mixed case', text: `[click](JaVaScRiPt:${PWN})`, shows: ['click'] },
  { name: 'javascript link behind an entity', text: `[click](javascript&#58;${PWN})`, shows: ['click'] },
  { name: 'javascript link with an entity for its first letter', text: `[click](&#106;avascript:${PWN})`, shows: ['click'] },
  { name: 'javascript link split by a tab', text: `[click](java&#9;script:${PWN})`, shows: ['click'] },
  { name: 'javascript link with leading space', text: `[click](< javascript:${PWN}>)`, shows: ['click'] },
  { name: 'vbscript link', text: '[click](vbscript:msgbox(1))', shows: ['click'] },
  { name: 'data link to an HTML page', text: '[click](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)', shows: ['click'] },
  { name: 'data image', text: '![tracker](data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9YWxlcnQoMSk+)', shows: ['tracker'] },
  { name: 'file link', text: '[passwords](file:///etc/passwd)', shows: ['passwords'] },
  { name: 'relative link into the client', text: '[profile](/profile/change-password)', shows: ['profile'] },
  { name: 'protocol-relative link', text: '[away](//evil.example/)', shows: ['away'] },
  { name: 'javascript autolink', text: `<javascript:${PWN}>`, shows: [`javascript:${PWN}`] },
  { name: 'reference link to javascript', text: `[click][r]\n\n[r]: javascript:${PWN}`, shows: ['click'] },
  { name: 'reference image to javascript', text: `![pic][r]\n\n[r]: javascript:${PWN}`, shows: ['pic'] },
  { name: 'image inside a javascript link', text: `[![pic](javascript:${PWN})](javascript:${PWN})`, shows: ['pic'] },
  {
    // Links cannot hold links: the outer brackets stay text and its address is a bare autolink.
    name: 'javascript link nested in a safe one',
    text: `[**[inner](javascript:${PWN})**](https://ok.example/)`,
    shows: ['inner'],
    links: ['https://ok.example/'],
  },
  { name: 'footnote named like a page global', text: 'see[^location]\n\n[^location]: note', shows: ['note'] },
  {
    name: 'markup as the text of a safe link',
    text: `[<img src=x onerror="${PWN}">](https://ok.example/)`,
    shows: ['<img src=x onerror='],
    links: ['https://ok.example/'],
  },
  {
    name: 'attribute break-out in a link title',
    text: `[ok](https://ok.example/ "x\\" onmouseover=\\"${PWN}")`,
    links: ['https://ok.example/'],
  },
  {
    name: 'quote break-out in an address',
    text: `[ok](https://ok.example/"onmouseover="${PWN})`,
    links: ['https://ok.example/%22onmouseover=%22window.__pwned=1'],
  },
  {
    name: 'image with an onerror title',
    text: `![pic](https://img.example/a.png "x\\" onerror=\\"${PWN}")`,
    images: ['https://img.example/a.png'],
  },
  { name: 'hostile table cell', text: `| a | b |\n|---|---|\n| <img src=x onerror="${PWN}"> | [x](javascript:${PWN}) |`, shows: ['<img src=x', 'x'] },
  { name: 'hostile fence language', text: `\`\`\`<img src=x onerror="${PWN}">\ncode\n\`\`\``, shows: ['<img', 'code'] },
  { name: 'safe autolinks and mail', text: '<https://ok.example/a> www.ok.example [mail](mailto:ada@quorble.test)', links: ['https://ok.example/a', 'http://www.ok.example/', 'mailto:ada@quorble.test'] },
];

describe('hostile message text', () => {
  beforeEach(() => {
    delete window.__pwned;
  });
  afterEach(unmountAll);

  it.each(CASES)('$name', async ({ text, shows = [], links = [], images = [] }) => {
    const { container } = await mount(<MarkdownBody text={text} />);
    expectInert(container);
    for (const visible of shows) expect(container.textContent).toContain(visible);
    expect(linksOf(container)).toEqual(links);
    expect(imagesOf(container)).toEqual(images);
  });

  it('while streaming, a half-written hostile text is as inert at every length', async () => {
    const text = `Look: [x](javascript:${PWN}) <img src=x onerror="${PWN}">\n\n\`\`\`html\n<script>${PWN}</script>\n\`\`\`\n[ok](https://ok.example/)`;
    const { container, rerender } = await mount(<MarkdownBody text="" streaming />);
    for (let end = 1; end <= text.length; end += 3) {
      await rerender(<MarkdownBody text={text.slice(0, end)} streaming />);
      expectInert(container);
    }
  });
});

describe('citations', () => {
  afterEach(unmountAll);

  it('link only followable addresses and show every title as text', async () => {
    const citations = [
      { title: 'Safe source', url: 'https://ok.example/paper' },
      { title: `<img src=x onerror="${PWN}">`, url: 'https://ok.example/img' },
      { title: 'Script', url: `javascript:${PWN}` },
      { title: '', url: 'data:text/html,<script>alert(1)</script>' },
      { title: 'No address' },
      'not a record',
    ];
    const { container } = await mount(<MessageCitations citations={citations} />);
    expectInert(container);
    expect(linksOf(container)).toEqual(['https://ok.example/paper', 'https://ok.example/img']);
    const items = [...container.querySelectorAll('li')].map((li) => li.textContent);
    expect(items).toEqual(['Safe source', `<img src=x onerror="${PWN}">`, 'Script', 'data:text/html,<script>alert(1)</script>']);
  });
});
