import { describe, expect, it } from 'vitest';
import { APP_LOCALES } from '../lib/i18n';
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

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
const english = leaves(en as unknown as Table);

describe('translation tables', () => {
  it('the English index lists every English area file', () => {
    expect(Object.keys(en).sort()).toEqual(Object.keys(tableOf('en')).sort());
  });

  it.each(APP_LOCALES.filter((l) => l !== 'en'))('%s has exactly the English keys, with the same placeholders', (language) => {
    const table = leaves(tableOf(language));
    expect([...table.keys()].sort()).toEqual([...english.keys()].sort());
    for (const [key, text] of table) {
      expect(text.trim(), `${language} ${key}`).not.toBe('');
      expect(placeholders(text), `${language} ${key}`).toEqual(placeholders(english.get(key)!));
    }
  });
});
