/**
 * Syntax highlighting of fenced code, loaded only when a message holds a fenced block that names a
 * language. Each grammar is its own chunk, fetched the first time a block of that language shows.
 * Results are kept by language and text, so a block is highlighted once however often the message
 * around it is rendered again (an answer that is still streaming renders on every chunk).
 */
import type { LanguageFn } from 'highlight.js';
import type { Root } from 'hast';
import { createLowlight } from 'lowlight';

type GrammarModule = { default: LanguageFn };

const GRAMMARS: Record<string, () => Promise<GrammarModule>> = {
  bash: () => import('highlight.js/lib/languages/bash'),
  c: () => import('highlight.js/lib/languages/c'),
  cpp: () => import('highlight.js/lib/languages/cpp'),
  csharp: () => import('highlight.js/lib/languages/csharp'),
  css: () => import('highlight.js/lib/languages/css'),
  dart: () => import('highlight.js/lib/languages/dart'),
  diff: () => import('highlight.js/lib/languages/diff'),
  dockerfile: () => import('highlight.js/lib/languages/dockerfile'),
  go: () => import('highlight.js/lib/languages/go'),
  graphql: () => import('highlight.js/lib/languages/graphql'),
  haskell: () => import('highlight.js/lib/languages/haskell'),
  ini: () => import('highlight.js/lib/languages/ini'),
  java: () => import('highlight.js/lib/languages/java'),
  javascript: () => import('highlight.js/lib/languages/javascript'),
  json: () => import('highlight.js/lib/languages/json'),
  kotlin: () => import('highlight.js/lib/languages/kotlin'),
  less: () => import('highlight.js/lib/languages/less'),
  lua: () => import('highlight.js/lib/languages/lua'),
  makefile: () => import('highlight.js/lib/languages/makefile'),
  markdown: () => import('highlight.js/lib/languages/markdown'),
  objectivec: () => import('highlight.js/lib/languages/objectivec'),
  perl: () => import('highlight.js/lib/languages/perl'),
  php: () => import('highlight.js/lib/languages/php'),
  plaintext: () => import('highlight.js/lib/languages/plaintext'),
  powershell: () => import('highlight.js/lib/languages/powershell'),
  python: () => import('highlight.js/lib/languages/python'),
  r: () => import('highlight.js/lib/languages/r'),
  ruby: () => import('highlight.js/lib/languages/ruby'),
  rust: () => import('highlight.js/lib/languages/rust'),
  scala: () => import('highlight.js/lib/languages/scala'),
  scss: () => import('highlight.js/lib/languages/scss'),
  shell: () => import('highlight.js/lib/languages/shell'),
  sql: () => import('highlight.js/lib/languages/sql'),
  swift: () => import('highlight.js/lib/languages/swift'),
  typescript: () => import('highlight.js/lib/languages/typescript'),
  xml: () => import('highlight.js/lib/languages/xml'),
  yaml: () => import('highlight.js/lib/languages/yaml'),
};

/** Other names a fence may use for the grammars above. */
const ALIASES: Record<string, string> = {
  sh: 'bash', zsh: 'bash',
  console: 'shell', shellsession: 'shell',
  h: 'c',
  'c++': 'cpp', cc: 'cpp', cxx: 'cpp', hpp: 'cpp',
  cs: 'csharp', 'c#': 'csharp',
  docker: 'dockerfile',
  golang: 'go',
  gql: 'graphql',
  hs: 'haskell',
  toml: 'ini',
  js: 'javascript', jsx: 'javascript', mjs: 'javascript', cjs: 'javascript',
  jsonc: 'json', json5: 'json',
  kt: 'kotlin', kts: 'kotlin',
  make: 'makefile', mk: 'makefile',
  md: 'markdown',
  objc: 'objectivec', 'objective-c': 'objectivec',
  pl: 'perl',
  text: 'plaintext', txt: 'plaintext', plain: 'plaintext',
  ps: 'powershell', ps1: 'powershell', pwsh: 'powershell',
  py: 'python', python3: 'python',
  rb: 'ruby',
  rs: 'rust',
  ts: 'typescript', tsx: 'typescript', mts: 'typescript',
  html: 'xml', htm: 'xml', xhtml: 'xml', svg: 'xml',
  yml: 'yaml',
  patch: 'diff',
};

/** Grammars that embed others: HTML highlights its style and script elements with these. */
const EMBEDS: Record<string, readonly string[]> = {
  xml: ['css', 'javascript'],
  markdown: ['xml'],
};

const lowlight = createLowlight();
const loading = new Map<string, Promise<void>>();

/**
 * The grammar for a fence's language word, or null when there is none. The word is outside input:
 * only own entries of the tables count ("constructor" or "__proto__" name no grammar).
 */
export function grammarFor(language: string): string | null {
  const word = language.trim().toLowerCase();
  if (Object.hasOwn(GRAMMARS, word)) return word;
  if (Object.hasOwn(ALIASES, word)) return ALIASES[word]!;
  return null;
}

export function isLoaded(grammar: string): boolean {
  return lowlight.registered(grammar);
}

/** Fetches a grammar and those it embeds, once; concurrent callers share the fetch. */
export function loadGrammar(grammar: string): Promise<void> {
  let pending = loading.get(grammar);
  if (!pending) {
    pending = (async () => {
      const [own] = await Promise.all([GRAMMARS[grammar]!(), ...(EMBEDS[grammar] ?? []).map(loadGrammar)]);
      lowlight.register(grammar, own.default);
    })();
    // A failed fetch (the chunk could not load) may be tried again by the next block.
    pending.catch(() => loading.delete(grammar));
    loading.set(grammar, pending);
  }
  return pending;
}

const MAX_KEPT = 200;
const kept = new Map<string, Root>();

/** The highlighted tree of `code` in a loaded grammar; the same text is highlighted only once. */
export function highlighted(grammar: string, code: string): Root {
  const key = `${grammar}\u0000${code}`;
  let tree = kept.get(key);
  if (tree) {
    kept.delete(key); // re-inserted below: the map's order is the order of last use
  } else {
    tree = lowlight.highlight(grammar, code);
    if (kept.size >= MAX_KEPT) kept.delete(kept.keys().next().value!);
  }
  kept.set(key, tree);
  return tree;
}
