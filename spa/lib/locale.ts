import { changeAppLanguage, isAppLocale, resolveAppLocale, type AppLocale } from './i18n';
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

/**
 * The language to start in: the one the user chose, else the first of the system's languages that
 * ships, else none (English). The system's language is not stored, so a later change of it is followed.
 */
export function startLocale(stored: AppLocale | null, systemTags: readonly string[]): AppLocale | null {
  if (stored) return stored;
  for (const tag of systemTags) {
    const locale = resolveAppLocale(tag);
    if (locale) return locale;
  }
  return null;
}

function systemLanguages(): readonly string[] {
  if (typeof navigator === 'undefined') return [];
  return navigator.languages?.length ? navigator.languages : [navigator.language ?? ''];
}

/** Applies the start language: the stored choice or the system's; English stays otherwise. */
export async function loadStoredLocale(systemTags: readonly string[] = systemLanguages()): Promise<AppLocale | null> {
  const locale = startLocale(getStoredLocale(), systemTags);
  if (!locale) return null;
  try {
    return await changeAppLanguage(locale);
  } catch {
    // A language chunk that fails to load leaves the interface in English rather than blocking start-up.
    return null;
  }
}

export async function persistLocale(locale: AppLocale): Promise<void> {
  setStoredLocale(locale);
  await changeAppLanguage(locale);
}
