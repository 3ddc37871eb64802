/**
 * Hostile message texts with what the renderer must make of them. Shared by the renderer's unit
 * test and by the browser check that renders them in a real page; not part of the client.
 * Every payload that would run sets `window.__pwned`.
 */
export interface HostileCase {
  name: string;
  text: string;
  /** Visible text the input must show as it is (markup shown, not obeyed). */
  shows?: string[];
  /** The exact link addresses; none when left out. */
  links?: string[];
  images?: string[];
}

export const PWN = 'window.__pwned=1';

export const HOSTILE_CASES: HostileCase[] = [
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
