import type en from './en';

/** The plural forms a language may need besides "other" (i18next's suffixes, from `Intl.PluralRules`). */
type PluralForm = 'zero' | 'one' | 'two' | 'few' | 'many';
/** "entries" for the English key "entries_other": a text with plural forms. */
type PluralBase<K> = K extends `${infer Base}_other` ? Base : never;

/**
 * Same keys as the English table, any texts. A plural text ("…_other" in English) has the forms
 * its language needs: "_other" always, any of the others as the language's rules have them.
 */
type TableOf<T> = {
  [K in keyof T as K extends `${PluralBase<keyof T>}_${PluralForm}` ? never : K]: T[K] extends string ? string : TableOf<T[K]>;
} & { [K in `${PluralBase<keyof T>}_${PluralForm}`]?: string };

export type TranslationTable = TableOf<typeof en>;
export type TranslationArea = keyof TranslationTable;
/** The type of one language's file for `area`: `const errors: AreaTable<'errors'> = { ... }`. */
export type AreaTable<A extends TranslationArea> = TranslationTable[A];
