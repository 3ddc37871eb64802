import { describe, expect, it } from 'vitest';
import { markdownToPlainText } from './markdown-plain';

describe('markdownToPlainText', () => {
  it.each([
    ['emphasis, code and a heading', '# Markdown test\n\n**bold** and `code`', 'Markdown test bold and code'],
    ['a link keeps its text, not its address', 'see [the docs](https://example.test/x)', 'see the docs'],
    ['list items and paragraphs stay apart', '- one\n- two\n\nthree', 'one two three'],
    ['a fenced block keeps its text', '```js\nlet x = 1\n```', 'let x = 1'],
    ['raw HTML is dropped', 'a <b>b</b> c', 'a b c'],
    ['plain text is unchanged', 'What is the weather?', 'What is the weather?'],
  ])('%s', (_, markdown, plain) => {
    expect(markdownToPlainText(markdown)).toBe(plain);
  });
});
