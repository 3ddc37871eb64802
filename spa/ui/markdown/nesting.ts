/**
 * Deepest nesting of quotes and lists kept on one line. The parser's work grows much faster than
 * the text with every level ("- " three thousand times took half a minute), and nobody writes more
 * than a handful of levels on purpose.
 */
export const MAX_NESTING = 16;

// A line of dashes, stars or underscores alone is a rule, not a pile of list items: left as it is.
const THEMATIC_BREAK = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
const ORDERED_MARKER = /^\d{1,9}[.)]/;

const isBlank = (c: string | undefined) => c === ' ' || c === '\t';
const endsMarker = (c: string | undefined) => c === undefined || c === ' ' || c === '\t' || c === '\r';

/**
 * The line with the quote and list markers at its start past `limit` levels turned into literal text
 * (a backslash before the first one too many): the parser then nests `limit` levels at most.
 */
function boundLine(line: string, limit: number): string {
  if (THEMATIC_BREAK.test(line)) return line;
  let depth = 0;
  let at = 0;
  for (;;) {
    while (isBlank(line[at])) at += 1;
    const c = line[at];
    let width = 0;
    let escapeAt = at;
    if (c === '>') {
      width = 1;
    } else if ((c === '-' || c === '*' || c === '+') && endsMarker(line[at + 1])) {
      width = 1;
    } else {
      const ordered = ORDERED_MARKER.exec(line.slice(at, at + 11));
      if (ordered === null || !endsMarker(line[at + ordered[0].length])) return line;
      width = ordered[0].length;
      // "12\." is text; a backslash before the digits would not stop the marker.
      escapeAt = at + width - 1;
    }
    if (depth === limit) return `${line.slice(0, escapeAt)}\\${line.slice(escapeAt)}`;
    depth += 1;
    at += width;
  }
}

/** The text with no line nesting quotes and lists deeper than `limit` levels. */
export function boundNesting(text: string, limit: number = MAX_NESTING): string {
  // Most messages have no line that could nest that deep: not even enough characters for it.
  if (text.length < limit * 2) return text;
  return text
    .split('\n')
    .map((line) => (line.length < limit * 2 ? line : boundLine(line, limit)))
    .join('\n');
}
