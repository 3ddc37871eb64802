import type { Root } from 'hast';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import { visit } from 'unist-util-visit';
import { boundNesting } from './nesting';
import { remarkMentions } from './remark-mentions';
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
    .use(remarkMentions)
    .use(remarkBreaks)
    .use(remarkRehype, { footnoteLabel });
  return processor.runSync(processor.parse(boundNesting(text)));
}

/**
 * The most elements one message may put on the page. The page draws a message all at once when it
 * is added: "*a" fifty thousand times makes some twenty-five thousand, which took the page over a
 * second to draw, while a long answer of a hundred kilobytes makes a few thousand.
 */
export const MAX_ELEMENTS = 5000;

/** The text's tree, or null when it has more elements than a message may draw (it shows as text). */
export function treeForPage(text: string, footnoteLabel: string): Root | null {
  const tree = markdownToTree(text, footnoteLabel);
  let elements = 0;
  visit(tree, 'element', () => {
    elements += 1;
  });
  return elements <= MAX_ELEMENTS ? tree : null;
}
