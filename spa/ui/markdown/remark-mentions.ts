import type { PhrasingContent, Root, Text } from 'mdast';
import { SKIP, visit } from 'unist-util-visit';
import { MENTION_PATTERN } from '../../lib/mention-pattern';

/** "@name" in a message's text is drawn as a mention; inside code and links it stays plain text. */
export function remarkMentions() {
  return (tree: Root) => {
    visit(tree, 'text', (node: Text, index, parent) => {
      if (!parent || index === undefined || parent.type === 'link' || parent.type === 'linkReference') return;
      const pieces: PhrasingContent[] = [];
      let last = 0;
      for (const match of node.value.matchAll(MENTION_PATTERN)) {
        const start = match.index + match[1]!.length;
        const end = start + 1 + match[2]!.length;
        if (start > last) pieces.push({ type: 'text', value: node.value.slice(last, start) });
        pieces.push({
          type: 'emphasis',
          data: { hName: 'span', hProperties: { className: ['md-mention'] } },
          children: [{ type: 'text', value: node.value.slice(start, end) }],
        });
        last = end;
      }
      if (pieces.length === 0) return;
      if (last < node.value.length) pieces.push({ type: 'text', value: node.value.slice(last) });
      (parent.children as PhrasingContent[]).splice(index, 1, ...pieces);
      // The new nodes are done: go on after them.
      return [SKIP, index + pieces.length];
    });
  };
}
