import type { Element, ElementContent } from 'hast';
import { createContext, memo, useContext, useDeferredValue, useMemo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import Markdown, { type Components } from 'react-markdown';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import { CodeBlock } from './CodeBlock';
import { remarkMentions } from './remark-mentions';
import { remarkPlainHtml } from './remark-plain-html';
import { safeUrl } from './safe-url';
import './markdown.css';

// The plain-HTML step runs before the line breaks, so text it makes of a tag gets its line breaks too.
const REMARK_PLUGINS = [remarkGfm, remarkPlainHtml, remarkMentions, remarkBreaks];

/** Offset in the text from which a code block counts as still being written; null when the text is complete. */
const GrowingFrom = createContext<number | null>(null);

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
  const address = safeUrl(src);
  if (address === null) return alt ? <span className="md-image-text">{alt}</span> : null;
  return <img src={address} alt={alt ?? ''} title={title} loading="lazy" referrerPolicy="no-referrer" />;
}

/** Wide tables scroll sideways inside the message instead of widening it. */
function Table({ children }: { children?: ReactNode }) {
  return (
    <div className="md-table">
      <table>{children}</table>
    </div>
  );
}

const COMPONENTS: Components = {
  a: Link,
  img: Image,
  pre: Pre,
  table: Table,
};

export interface MarkdownBodyProps {
  text: string;
  /** The text is an answer still arriving: its last code block is not highlighted until it is complete. */
  streaming?: boolean;
}

/**
 * Message text as GitHub-flavoured Markdown. Addresses are checked by `safeUrl` twice over: the
 * parser's own pass drops unsafe ones from every address attribute, and links and images render
 * without an address (as their text) when none is left.
 */
export const MarkdownBody = memo(function MarkdownBody({ text, streaming = false }: MarkdownBodyProps) {
  // While chunks arrive faster than the page can render, intermediate texts are skipped; a
  // finished text shows at once, so an answer never looks done with its last words missing.
  const deferred = useDeferredValue(text);
  const shown = streaming ? deferred : text;
  const growingFrom = streaming ? shown.trimEnd().length : null;
  const { t } = useTranslation();
  const footnoteLabel = t('message_text.footnotes');
  const body = useMemo(
    () => (
      <Markdown
        remarkPlugins={REMARK_PLUGINS}
        remarkRehypeOptions={{ footnoteLabel }}
        components={COMPONENTS}
        urlTransform={(url) => safeUrl(url) ?? undefined}
      >
        {shown}
      </Markdown>
    ),
    [shown, footnoteLabel],
  );
  return <GrowingFrom.Provider value={growingFrom}>{body}</GrowingFrom.Provider>;
});

export default MarkdownBody;
