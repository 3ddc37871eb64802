/**
 * The words a Markdown text shows, without its marks: "# Test **bold** `code`" reads
 * "Test bold code". For titles and one-line previews, where marks would show as typed.
 */
import { fromMarkdown } from 'mdast-util-from-markdown';
import type { Nodes } from 'mdast';

// Blocks and line breaks become spaces, so words of two paragraphs do not run together.
const SPACED = new Set(['paragraph', 'heading', 'listItem', 'tableCell', 'break', 'code', 'blockquote', 'thematicBreak']);

function collect(node: Nodes, out: string[]): void {
  if (node.type === 'text' || node.type === 'inlineCode' || node.type === 'code') out.push(node.value);
  else if (node.type === 'image') out.push(node.alt ?? '');
  if ('children' in node) for (const child of node.children) collect(child, out);
  if (SPACED.has(node.type)) out.push(' ');
}

export function markdownToPlainText(markdown: string): string {
  const out: string[] = [];
  collect(fromMarkdown(markdown), out);
  return out.join('').replace(/\s+/g, ' ').trim();
}
