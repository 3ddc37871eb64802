import type en from './en';

/** Same keys as the English table, any texts. */
type TableOf<T> = { [K in keyof T]: T[K] extends string ? string : TableOf<T[K]> };

export type TranslationTable = TableOf<typeof en>;
export type TranslationArea = keyof TranslationTable;
/** The type of one language's file for `area`: `const errors: AreaTable<'errors'> = { ... }`. */
export type AreaTable<A extends TranslationArea> = TranslationTable[A];
