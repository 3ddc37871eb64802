import type { Root } from 'hast';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import { boundNesting } from './nesting';
import { remarkPlainHtml } from './remark-plain-html';

/**
 * Message text to an HTML syntax tree: GitHub-flavoured Markdown, raw HTML kept as text, line breaks
 * kept. Pure, so it runs the same on the page and in the formatting worker; the tree is plain data
 * that survives being posted between them. Addresses are not checked here but where the tree is
 * drawn, so a tree from anywhere is checked the same way.
 */
export function markdownToTree(text: string, footnoteLabel: string): Root {
  const processor = unified()
    .use(remarkParse)
    // The plain-HTML step runs before the line breaks, so text it makes of a tag gets its line breaks too.
    .use(remarkGfm)
    .use(remarkPlainHtml)
    .use(remarkBreaks)
    .use(remarkRehype, { footnoteLabel });
  return processor.runSync(processor.parse(boundNesting(text)));
}
