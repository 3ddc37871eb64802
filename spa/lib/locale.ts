import { changeAppLanguage, isAppLocale, type AppLocale } from './i18n';
import { readItem, writeItem } from './storage';

export { isAppLocale };

export const LOCALE_KEY = '@quorble/locale';

/** The stored interface language; anything else stored there counts as none. */
export function getStoredLocale(): AppLocale | null {
  const stored = readItem(LOCALE_KEY);
  return isAppLocale(stored) ? stored : null;
}

export function setStoredLocale(locale: AppLocale): void {
  writeItem(LOCALE_KEY, locale);
}

/** Applies the stored language, if one is stored; English stays otherwise. */
export async function loadStoredLocale(): Promise<AppLocale | null> {
  const stored = getStoredLocale();
  if (!stored) return null;
  try {
    return await changeAppLanguage(stored);
  } catch {
    // A language chunk that fails to load leaves the interface in English rather than blocking start-up.
    return null;
  }
}

export async function persistLocale(locale: AppLocale): Promise<void> {
  setStoredLocale(locale);
  await changeAppLanguage(locale);
}
