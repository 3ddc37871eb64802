import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import en from '@/locales/en';

/** Supported interface languages, in the order the language picker lists them. */
export const APP_LOCALES = ['en', 'zh', 'hi', 'es', 'fr', 'bn', 'pt', 'ru', 'id'] as const;
export type AppLocale = (typeof APP_LOCALES)[number];

declare module 'i18next' {
  interface CustomTypeOptions {
    defaultNS: 'translation';
    resources: { translation: typeof en };
  }
}

export function isAppLocale(value: unknown): value is AppLocale {
  return typeof value === 'string' && (APP_LOCALES as readonly string[]).includes(value);
}

/** "pt-BR", "zh_Hans_CN" or "EN" → the supported language; null for anything else. */
export function resolveAppLocale(tag: string): AppLocale | null {
  const language = tag.trim().toLowerCase().split(/[-_]/)[0];
  return isAppLocale(language) ? language : null;
}

export const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  lng: 'en',
  fallbackLng: 'en',
  supportedLngs: [...APP_LOCALES],
  nonExplicitSupportedLngs: true,
  load: 'languageOnly',
  // React escapes what it renders; escaping here as well would show "&amp;" to the user.
  interpolation: { escapeValue: false },
  resources: { en: { translation: en } },
  // English is bundled; the other languages are added by `changeAppLanguage` before switching.
  partialBundledLanguages: true,
  initAsync: false,
  returnNull: false,
});

i18n.on('languageChanged', (language) => {
  if (typeof document !== 'undefined') document.documentElement.lang = language;
});

// Only English ships in the first bundle; every other language is one chunk per area, loaded on use.
const areaLoaders = import.meta.glob<{ default: object }>(['../locales/*/*.ts', '!../locales/en/*.ts']);
const loadedLocales = new Set<AppLocale>(['en']);

export async function loadLocaleTables(locale: AppLocale): Promise<void> {
  if (loadedLocales.has(locale)) return;
  const prefix = `../locales/${locale}/`;
  const areas = await Promise.all(
    Object.entries(areaLoaders)
      .filter(([path]) => path.startsWith(prefix) && !path.endsWith('/index.ts'))
      .map(async ([path, load]) => [path.slice(prefix.length, -'.ts'.length), (await load()).default] as const),
  );
  i18n.addResourceBundle(locale, 'translation', Object.fromEntries(areas), true, true);
  loadedLocales.add(locale);
}

/**
 * Switches the interface to `tag` (region variants accepted) once its tables are loaded; keys
 * missing from them show in English. Yields the language switched to, or null for an unsupported tag.
 */
export async function changeAppLanguage(tag: string): Promise<AppLocale | null> {
  const locale = resolveAppLocale(tag);
  if (!locale) return null;
  await loadLocaleTables(locale);
  await i18n.changeLanguage(locale);
  return locale;
}

/** For code outside React (notices raised by requests); screens use `useTranslation`. */
export const t = i18n.t.bind(i18n);
