import { i18n } from './i18n';

/** Markdown and HTML reduced to what a voice should say: no code, no markup, plain words. */
export function stripMarkdownForSpeech(text: string | null | undefined): string {
  return (text ?? '')
    .replace(/```[\s\S]*?```/g, ' ')
    .replace(/`[^`]+`/g, ' ')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, ' ')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/^ {0,3}#{1,6}[ \t]*/gm, '')
    .replace(/^ {0,3}>[ \t]?/gm, '')
    .replace(/^[ \t]*[-*+][ \t]+/gm, '')
    .replace(/[*_~]+/g, '')
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/<[^>]+>/g, ' ')
    .replace(/[ \t]+/g, ' ')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

// Kana before the CJK ideographs: Japanese text mixes both, Chinese has no kana.
const SCRIPTS: ReadonlyArray<readonly [RegExp, string]> = [
  [/[\u0400-\u04FF]/, 'ru'],
  [/[\u3040-\u30FF]/, 'ja'],
  [/[\uAC00-\uD7AF]/, 'ko'],
  [/[\u4E00-\u9FFF]/, 'zh'],
  [/[\u0600-\u06FF]/, 'ar'],
  [/[\u0590-\u05FF]/, 'he'],
  [/[\u0900-\u097F]/, 'hi'],
  [/[\u0E00-\u0E7F]/, 'th'],
  [/[\u0370-\u03FF]/, 'el'],
];

/** The language to read `text` in: from its script, else the interface language. */
export function guessSpeechLang(text: string, interfaceLanguage: string = i18n.language ?? ''): string {
  for (const [range, code] of SCRIPTS) if (range.test(text)) return code;
  const base = interfaceLanguage.toLowerCase().split(/[-_]/)[0]!.slice(0, 5);
  return base === '' ? 'en' : base;
}
