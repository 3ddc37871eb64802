// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { i18n, loadLocaleTables } from '@/lib/i18n';
import { LOCALE_KEY } from '@/lib/locale';
import { THEME_KEY } from '@/lib/theme';
import { renderScreen } from '@/test/render';
import { ProfilePreferences } from './ProfilePreferences';

afterEach(async () => {
  localStorage.clear();
  // The screen may still be mounted here: it re-renders in the language switched back to.
  await act(async () => {
    await i18n.changeLanguage('en');
  });
});

function choose(select: HTMLSelectElement, value: string) {
  select.value = value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

describe('ProfilePreferences', () => {
  it('switching the language translates the screen at once and keeps the choice', async () => {
    // The language's tables are fetched beforehand, so the switch itself needs no waiting.
    await loadLocaleTables('fr');
    const view = await renderScreen(<ProfilePreferences />);
    const language = view.q<HTMLSelectElement>('[data-testid="profile-language"]')!;
    expect(language.value).toBe('en');
    await act(async () => choose(language, 'fr'));
    await view.settle(10);
    expect(localStorage.getItem(LOCALE_KEY)).toBe('fr');
    expect(view.q('[data-testid="profile-preferences"]')?.textContent).toContain('Langue');
    expect(view.q<HTMLSelectElement>('[data-testid="profile-language"]')?.value).toBe('fr');
  });

  it('switching the theme applies and keeps it', async () => {
    const view = await renderScreen(<ProfilePreferences />);
    await act(async () => choose(view.q<HTMLSelectElement>('[data-testid="profile-theme"]')!, 'dark'));
    expect(localStorage.getItem(THEME_KEY)).toBe('dark');
    expect(document.documentElement.style.colorScheme).toBe('dark');
    expect(view.q<HTMLSelectElement>('[data-testid="profile-theme"]')?.value).toBe('dark');
  });
});
