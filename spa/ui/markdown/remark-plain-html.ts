import type { Root } from 'mdast';
import type { Processor } from 'unified';
import { visit } from 'unist-util-visit';

const LINE_BREAK_TAG = /^<br\s*\/?>$/i;

/**
 * Raw HTML in a message is shown as the text it is, never as markup; only "<br>" (the line break
 * the service writes into message text) becomes a line break.
 *
 * HTML blocks are switched off in the parser so that a line starting with a tag stays an ordinary
 * paragraph: otherwise "<br>" on a line of its own would swallow the Markdown of the lines after it
 * as literal text. What is left are inline tags, each its own node, turned here into text or a break.
 */
export function remarkPlainHtml(this: Processor) {
  // The parser reads its extensions from the processor's data (the same place remark-gfm adds its own).
  const data = this.data() as { micromarkExtensions?: unknown[] };
  (data.micromarkExtensions ??= []).push({ disable: { null: ['htmlFlow'] } });
  return (tree: Root) => {
    visit(tree, 'html', (node, index, parent) => {
      if (!parent || index === undefined) return;
      parent.children[index] = LINE_BREAK_TAG.test(node.value) ? { type: 'break' } : { type: 'text', value: node.value };
    });
  };
}
