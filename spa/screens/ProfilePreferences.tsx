import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { APP_LOCALES, resolveAppLocale, type AppLocale } from '@/lib/i18n';
import { persistLocale } from '@/lib/locale';
import { applyThemePreference, getStoredThemePreference, type ThemePreference } from '@/lib/theme';

/** Each language by its own name, so it can be found by someone who cannot read the current one. */
const LANGUAGE_NAMES: Record<AppLocale, string> = {
  en: 'English',
  zh: '中文',
  hi: 'हिन्दी',
  es: 'Español',
  fr: 'Français',
  bn: 'বাংলা',
  pt: 'Português',
  ru: 'Русский',
  id: 'Bahasa Indonesia',
};

const THEMES: readonly ThemePreference[] = ['auto', 'light', 'dark'];

/** The interface language and the theme, applied at once and kept for the next start. */
export function ProfilePreferences() {
  const { t, i18n } = useTranslation();
  const [theme, setTheme] = useState<ThemePreference>(() => getStoredThemePreference() ?? 'auto');
  const language = resolveAppLocale(i18n.language) ?? 'en';

  return (
    <div className="profile__preferences" data-testid="profile-preferences">
      <label className="ui-field">
        <span className="ui-field__label">{t('shell.preferences.language')}</span>
        <select
          className="ui-field__input"
          value={language}
          onChange={(event) => void persistLocale(event.target.value as AppLocale)}
          data-testid="profile-language"
        >
          {APP_LOCALES.map((locale) => (
            <option key={locale} value={locale} lang={locale}>
              {LANGUAGE_NAMES[locale]}
            </option>
          ))}
        </select>
      </label>
      <label className="ui-field">
        <span className="ui-field__label">{t('shell.preferences.theme')}</span>
        <select
          className="ui-field__input"
          value={theme}
          onChange={(event) => {
            const next = event.target.value as ThemePreference;
            applyThemePreference(next);
            setTheme(next);
          }}
          data-testid="profile-theme"
        >
          {THEMES.map((choice) => (
            <option key={choice} value={choice}>
              {t(`shell.preferences.theme_${choice}`)}
            </option>
          ))}
        </select>
      </label>
    </div>
  );
}
