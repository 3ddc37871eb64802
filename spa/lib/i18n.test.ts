// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeAppLanguage, i18n, resolveAppLocale } from './i18n';
import { getStoredLocale, loadStoredLocale, LOCALE_KEY, persistLocale, startLocale } from './locale';

beforeEach(() => localStorage.clear());
afterEach(async () => {
  await i18n.changeLanguage('en');
  vi.restoreAllMocks();
});

describe('languages', () => {
  it.each([
    ['fr', 'fr'],
    ['pt-BR', 'pt'],
    ['zh_CN', 'zh'],
    ['EN-gb', 'en'],
    ['de', null],
    ['', null],
  ])('resolveAppLocale(%j) → %j', (tag, locale) => {
    expect(resolveAppLocale(tag)).toBe(locale);
  });

  it('switching loads the language, translates, and keeps the document language in step', async () => {
    expect(await changeAppLanguage('ru-RU')).toBe('ru');
    expect(i18n.t('errors.not_found')).toBe('Не найдено');
    expect(document.documentElement.lang).toBe('ru');
    expect(await changeAppLanguage('de')).toBeNull();
    expect(i18n.language).toBe('ru');
  });

  it('a key missing from a language falls back to English', async () => {
    await changeAppLanguage('es');
    i18n.addResource('es', 'translation', 'shell.reload', '');
    i18n.removeResourceBundle('es', 'translation');
    i18n.addResourceBundle('es', 'translation', { shell: { new_chat: 'Nuevo chat' } });
    expect(i18n.t('shell.new_chat')).toBe('Nuevo chat');
    expect(i18n.t('shell.reload')).toBe('Reload');
  });

  it('interpolated values are inserted as they are', () => {
    expect(i18n.t('shell.nothing_at_address', { path: '/a&b<c>' })).toBe('Nothing lives at /a&b<c>.');
  });
});

describe('stored language', () => {
  it('persists, and applies the stored language at start', async () => {
    await persistLocale('hi');
    expect(localStorage.getItem(LOCALE_KEY)).toBe('hi');
    await i18n.changeLanguage('en');
    expect(await loadStoredLocale()).toBe('hi');
    expect(i18n.language).toBe('hi');
  });

  it.each([
    ['a stored choice beats the system', 'ru', ['fr-FR'], 'ru'],
    ['nothing stored: the system language, region dropped', null, ['pt-BR', 'en-US'], 'pt'],
    ['nothing stored: the first system language that ships', null, ['de-DE', 'es-MX'], 'es'],
    ['nothing stored, no system language ships: none', null, ['de-DE', 'ja'], null],
    ['nothing stored, no system languages: none', null, [], null],
  ] as const)('start language: %s', (_label, stored, system, expected) => {
    expect(startLocale(stored, system)).toBe(expected);
  });

  it('at first start the system language is applied but not stored', async () => {
    expect(await loadStoredLocale(['fr-CA'])).toBe('fr');
    expect(i18n.language).toBe('fr');
    expect(localStorage.getItem(LOCALE_KEY)).toBeNull();
  });

  it('a stored value outside the supported set counts as none', async () => {
    localStorage.setItem(LOCALE_KEY, 'pt-BR');
    expect(getStoredLocale()).toBeNull();
    expect(await loadStoredLocale([])).toBeNull();
    expect(i18n.language).toBe('en');
  });
});
