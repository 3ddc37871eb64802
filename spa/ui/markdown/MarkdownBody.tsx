import type { Element, ElementContent, Root } from 'hast';
import { toJsxRuntime, type Components } from 'hast-util-to-jsx-runtime';
import { urlAttributes } from 'html-url-attributes';
import {
  createContext,
  memo,
  startTransition,
  useContext,
  useDeferredValue,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { Fragment, jsx, jsxs } from 'react/jsx-runtime';
import { useTranslation } from 'react-i18next';
import { visit } from 'unist-util-visit';
import { Button } from '../Button';
import { CodeBlock } from './CodeBlock';
import { formatInWorker, formattedBefore, type Formatted } from './format-queue';
import { imageHost, loadsByItself, safeImageUrl } from './image-address';
import { markdownToTree } from './parse';
import { safeUrl } from './safe-url';
import './markdown.css';

/** Offset in the text from which a code block counts as still being written; null when the text is complete. */
const GrowingFrom = createContext<number | null>(null);

/** Whether the reader let this message's outside images load, and how to let them. */
export interface ImageChoice {
  loaded: boolean;
  load: () => void;
}
const Images = createContext<ImageChoice>({ loaded: false, load: () => undefined });

function textOf(nodes: readonly ElementContent[]): string {
  return nodes.map((n) => (n.type === 'text' ? n.value : n.type === 'element' ? textOf(n.children) : '')).join('');
}

/** Block code: the fence's language and text read from the tree, handed to the memoised block. */
function Pre({ node }: { node?: Element | undefined }) {
  const growingFrom = useContext(GrowingFrom);
  const code = node?.children.find((c): c is Element => c.type === 'element' && c.tagName === 'code');
  if (!code) return null;
  const classes = Array.isArray(code.properties.className) ? code.properties.className.map(String) : [];
  const language = classes.find((c) => c.startsWith('language-'))?.slice('language-'.length) ?? '';
  const end = node?.position?.end.offset;
  const growing = growingFrom !== null && end !== undefined && end >= growingFrom;
  // The tree keeps the line feed that ends the block's last line; the copy should not.
  return <CodeBlock code={textOf(code.children).replace(/\n$/, '')} language={language} growing={growing} />;
}

interface LinkProps {
  href?: string | undefined;
  title?: string | undefined;
  children?: ReactNode;
  node?: Element | undefined;
}

function Link({ href, title, children, node }: LinkProps) {
  // A footnote's way back can only jump inside the page, which message links never do.
  if (node?.properties.dataFootnoteBackref !== undefined) return null;
  const address = safeUrl(href);
  if (address === null) return <span className="md-link-text">{children}</span>;
  // A new tab in a browser; inside the desktop program the host sends such links to the system browser.
  return (
    <a href={address} title={title} target="_blank" rel="noopener noreferrer">
      {children}
    </a>
  );
}

function Image({ src, alt, title }: { src?: string | Blob | undefined; alt?: string | undefined; title?: string | undefined }) {
  const { t } = useTranslation();
  const images = useContext(Images);
  const address = safeImageUrl(src);
  if (address === null) return alt ? <span className="md-image-text">{alt}</span> : null;
  if (loadsByItself(address) || images.loaded) {
    return <img src={address} alt={alt ?? ''} title={title} loading="lazy" referrerPolicy="no-referrer" />;
  }
  // An outside picture: where it would come from, and the reader's choice to fetch it.
  const host = imageHost(address);
  return (
    <span className="md-image-outside" data-testid="outside-image">
      <a href={address} title={alt || title} target="_blank" rel="noopener noreferrer">
        {alt ? `${alt} (${host})` : host}
      </a>
      <button type="button" className="md-image-outside__load" onClick={images.load}>
        {t('message_text.load_image')}
      </button>
    </span>
  );
}

/** Wide tables scroll sideways inside the message instead of widening it. */
function Table({ children }: { children?: ReactNode }) {
  return (
    <div className="md-table">
      <table>{children}</table>
    </div>
  );
}

const COMPONENTS = {
  a: Link,
  img: Image,
  pre: Pre,
  table: Table,
} as Partial<Components>;

/**
 * Addresses are checked twice over: here every address attribute in the tree is checked (images
 * by their own rule), and links and images render without an address (as their text) when none
 * is left. Checking is idempotent, so a tree taken from the cache is checked again unharmed.
 */
function checkAddresses(tree: Root) {
  visit(tree, 'element', (node) => {
    for (const key of Object.keys(urlAttributes)) {
      const tags = urlAttributes[key];
      if (!Object.hasOwn(node.properties, key) || (tags !== null && tags !== undefined && !tags.includes(node.tagName))) continue;
      const value = String(node.properties[key] ?? '');
      node.properties[key] = (node.tagName === 'img' && key === 'src' ? safeImageUrl(value) : safeUrl(value)) ?? undefined;
    }
  });
}

function drawTree(tree: Root): ReactNode {
  checkAddresses(tree);
  return toJsxRuntime(tree, { Fragment, jsx, jsxs, components: COMPONENTS, ignoreInvalidStyle: true, passKeys: true, passNode: true });
}

// Characters that open or close Markdown constructs. The parser's work can grow with the square of
// their number ("[" twenty thousand times, "*a" fifty thousand times), so only texts with few of
// them are formatted on the page itself; the rest go to the worker.
const MARKUP = /[[\]*_~`<>!&()|\\]/g;
const FORMAT_HERE_CHARS = 4000;
const FORMAT_HERE_MARKUP = 64;

function formatsHere(text: string): boolean {
  if (text.length > FORMAT_HERE_CHARS) return false;
  let count = 0;
  MARKUP.lastIndex = 0;
  while (MARKUP.exec(text) !== null) if (++count > FORMAT_HERE_MARKUP) return false;
  return true;
}

type Shown = { state: 'formatted'; tree: Root } | { state: 'pending'; tree: Root | null } | { state: 'text' };

/** The text's tree: made at once when that is cheap, else from the worker while the page goes on. */
function useFormatted(text: string, footnoteLabel: string, streaming: boolean): Shown {
  const here = formatsHere(text);
  const known = here ? undefined : formattedBefore(text, footnoteLabel);
  const local = useMemo(() => (here ? markdownToTree(text, footnoteLabel) : null), [here, text, footnoteLabel]);
  const [arrived, setArrived] = useState<{ text: string; result: Formatted } | null>(null);
  // What this message showed last: a growing answer keeps its last tree until the next one arrives.
  const last = useRef<Root | null>(null);
  const gaveUp = useRef(false);
  const waitForWorker = !here && known === undefined && arrived?.text !== text;
  useEffect(() => {
    if (!waitForWorker || gaveUp.current) return;
    return formatInWorker(text, footnoteLabel, (result) => {
      // Drawing a long text is rendering work React may spread over several frames.
      startTransition(() => setArrived({ text, result }));
    });
  }, [waitForWorker, text, footnoteLabel]);

  const result = local !== null ? { tree: local } : (known ?? (arrived?.text === text ? arrived.result : undefined));
  if (result === undefined) return gaveUp.current ? { state: 'text' } : { state: 'pending', tree: streaming ? last.current : null };
  if (result.tree === null) {
    // A growing answer past the budget once will only take longer: it stays text to the end.
    if (streaming) gaveUp.current = true;
    return { state: 'text' };
  }
  last.current = result.tree;
  return { state: 'formatted', tree: result.tree };
}

/**
 * How much of a text shows while it is formatted, or when it is too complex to format before the
 * reader asks for all of it. Laying out a hundred kilobytes of text is itself slow (hundreds of
 * milliseconds for a run without spaces), so a long text is not laid out twice.
 */
const PREVIEW_CHARS = 1000;
const previewOf = (text: string) => (text.length > PREVIEW_CHARS ? `${text.slice(0, PREVIEW_CHARS)}…` : text);

function TextOnly({ text }: { text: string }) {
  const { t } = useTranslation();
  const [whole, setWhole] = useState(false);
  const cut = !whole && text.length > PREVIEW_CHARS;
  return (
    <div className="md-text-only" data-testid="message-text-only">
      <p className="md-text-only__text">{cut ? previewOf(text) : text}</p>
      <p className="md-text-only__note">
        {t('message_text.too_complex')}
        {cut && (
          <Button variant="ghost" size="sm" onClick={() => setWhole(true)}>
            {t('message_text.show_as_text')}
          </Button>
        )}
      </p>
    </div>
  );
}

export interface MarkdownBodyProps {
  text: string;
  /** The answer is still arriving: its last code block is not highlighted until it is complete. */
  streaming?: boolean;
  /** The reader's choice about this message's outside images; outside images wait when absent. */
  images?: ImageChoice | undefined;
}

/**
 * Message text as GitHub-flavoured Markdown. Quotes and lists are cut to a sane depth before
 * parsing; texts that could take the parser long are parsed in a worker, the plain text showing
 * meanwhile, and one the worker cannot finish within its budget stays plain text.
 */
export const MarkdownBody = memo(function MarkdownBody({ text, streaming = false, images }: MarkdownBodyProps) {
  // While chunks arrive faster than the page can render, intermediate texts are skipped; a
  // finished text shows at once, so an answer never looks done with its last words missing.
  const deferred = useDeferredValue(text);
  const shown = streaming ? deferred : text;
  const { t } = useTranslation();
  const footnoteLabel = t('message_text.footnotes');
  const formatted = useFormatted(shown, footnoteLabel, streaming);
  const tree = formatted.state === 'text' ? null : formatted.tree;
  const body = useMemo(() => (tree === null ? null : drawTree(tree)), [tree]);
  const fallback = images ?? NO_CHOICE;
  if (formatted.state === 'text') return <TextOnly text={shown} />;
  if (body === null) return <p className="message-text__plain" aria-busy="true">{previewOf(shown)}</p>;
  // A tree still being drawn for a newer text keeps the growing-code mark of the text it came from.
  const growingFrom = streaming ? shown.trimEnd().length : null;
  return (
    <Images.Provider value={fallback}>
      <GrowingFrom.Provider value={growingFrom}>{body}</GrowingFrom.Provider>
    </Images.Provider>
  );
});

const NO_CHOICE: ImageChoice = { loaded: false, load: () => undefined };

export default MarkdownBody;
