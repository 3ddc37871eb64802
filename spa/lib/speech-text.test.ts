import { describe, expect, it } from 'vitest';
import { guessSpeechLang, stripMarkdownForSpeech } from './speech-text';

describe('stripMarkdownForSpeech', () => {
  it.each([
    ['nothing', undefined, ''],
    ['only a fenced code block', '```ts\nconst a = 1;\n```', ''],
    ['code span and link', 'Call `npm run build` or see [the docs](https://example.test/docs)', 'Call or see the docs'],
    ['an image goes, its neighbours stay', 'Look ![a cat](cat.png) here', 'Look here'],
    ['headings', '# Title\n  ### Sub heading', 'Title\nSub heading'],
    ['quotes', '> quoted\n>also', 'quoted\nalso'],
    ['list markers', '- one\n  * two\n+ three', 'one\ntwo\nthree'],
    ['emphasis, also inside words', '**bold** _it_ ~~gone~~ file_name', 'bold it gone filename'],
    ['line-break tags and other tags', 'a<br>b<BR/>c <b>d</b>', 'a\nb\nc d'],
    ['blank runs collapse', 'a \t  b\n\n\n\n\nc', 'a b\n\nc'],
    ['a fence is matched shortest-first', '```a```keep```b```', 'keep'],
  ])('%s', (_label, text, speech) => {
    expect(stripMarkdownForSpeech(text)).toBe(speech);
  });
});

describe('guessSpeechLang', () => {
  it.each([
    ['a Cyrillic letter among Latin text', 'Hello мир', 'en', 'ru'],
    ['kana and kanji', '日本語のテキスト', 'en', 'ja'],
    ['Hangul', '안녕하세요', 'en', 'ko'],
    ['CJK ideographs only', '你好世界', 'en', 'zh'],
    ['Arabic', 'مرحبا', 'en', 'ar'],
    ['Hebrew', 'שלום', 'en', 'he'],
    ['Devanagari', 'नमस्ते', 'en', 'hi'],
    ['Thai', 'สวัสดี', 'en', 'th'],
    ['Greek', 'Γειά', 'en', 'el'],
    ['Cyrillic wins over CJK', '你好 мир', 'en', 'ru'],
    ['Latin with the interface in Portuguese', 'Olá mundo', 'pt', 'pt'],
    ['a regional interface tag', 'Hola', 'es-MX', 'es'],
    ['an underscore tag, cut to five', 'Hi', 'ABCDEFG_x', 'abcde'],
    ['no interface language', 'Hi', '', 'en'],
  ])('%s', (_label, text, ui, code) => {
    expect(guessSpeechLang(text, ui)).toBe(code);
  });
});
