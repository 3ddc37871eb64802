import { describe, expect, it } from 'vitest';
import { APP_LOCALES } from '@/lib/i18n';
import en from './en';

type Table = { [key: string]: string | Table };

const files = import.meta.glob<{ default: Table }>('./*/*.ts', { eager: true });

function tableOf(language: string): Table {
  const table: Table = {};
  for (const [path, module] of Object.entries(files)) {
    const [, lng, area] = /^\.\/([^/]+)\/([^/]+)\.ts$/.exec(path)!;
    if (lng === language && area !== 'index') table[area!] = module.default;
  }
  return table;
}

function leaves(table: Table, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(table)) {
    if (typeof value === 'string') out.set(prefix + key, value);
    else for (const [k, v] of leaves(value, `${prefix}${key}.`)) out.set(k, v);
  }
  return out;
}

const PLURAL_SUFFIX = /_(?:zero|one|two|few|many|other)$/;
/** "debug_logs.entries_few" → "debug_logs.entries"; other keys stay as they are. */
const pluralBase = (key: string) => key.replace(PLURAL_SUFFIX, '');
const withoutPlurals = (keys: Iterable<string>) => [...new Set([...keys].map(pluralBase))].sort();

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
const english = leaves(en as unknown as Table);

describe('translation tables', () => {
  it('the English index lists every English area file', () => {
    expect(Object.keys(en).sort()).toEqual(Object.keys(tableOf('en')).sort());
  });

  it.each(APP_LOCALES.filter((l) => l !== 'en'))('%s has exactly the English keys, with the same placeholders', (language) => {
    const table = leaves(tableOf(language));
    expect(withoutPlurals(table.keys())).toEqual(withoutPlurals(english.keys()));
    for (const [key, text] of table) {
      expect(text.trim(), `${language} ${key}`).not.toBe('');
      expect(placeholders(text), `${language} ${key}`).toEqual(placeholders(english.get(pluralBase(key) + '_other') ?? english.get(key)!));
    }
  });

  it.each(APP_LOCALES)('%s has every plural form its language needs, and no other', (language) => {
    const table = leaves(tableOf(language));
    const forms = new Intl.PluralRules(language).resolvedOptions().pluralCategories.sort();
    const plurals = [...english.keys()].filter((key) => key.endsWith('_other')).map(pluralBase);
    expect(plurals.length).toBeGreaterThan(0);
    for (const base of plurals) {
      const present = [...table.keys()].filter((key) => pluralBase(key) === base).map((key) => key.slice(base.length + 1));
      expect(present.sort(), `${language} ${base}`).toEqual(forms);
    }
  });
});
