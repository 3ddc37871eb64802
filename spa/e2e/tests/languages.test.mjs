import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, signedInShell, signIn, useBrowser } from '../lib/harness.mjs';

const LOCALES = ['en', 'zh', 'hi', 'es', 'fr', 'bn', 'pt', 'ru', 'id'];

/**
 * The characters of `text` that the page draws as the missing-glyph box: each is drawn alone in the
 * page's own font stack and compared with an unassigned code point, which always draws that box.
 */
function unreadable(text) {
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 64;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.font = `32px ${getComputedStyle(document.documentElement).fontFamily}`;
  const draw = (ch) => {
    ctx.clearRect(0, 0, 64, 64);
    ctx.fillText(ch, 8, 44);
    return ctx.getImageData(0, 0, 64, 64).data.join('');
  };
  const box = draw('\u0378');
  return [...new Set(text)].filter((ch) => ch.trim() !== '' && draw(ch) === box);
}

describe('every offered language can be read', () => {
  const t = useBrowser();

  for (const locale of LOCALES) {
    it(`${locale}: the profile draws every character, and the language choice names itself and "Language"`, async () => {
      const { page } = t;
      await signIn(page);
      await signedInShell(page);
      await page.goto(`${origin}/profile`);
      await page.getByTestId('profile-language').selectOption(locale);
      await page.waitForFunction((lang) => document.documentElement.lang === lang, locale);
      const screen = page.getByTestId('profile-screen');
      const text = await screen.innerText();
      const options = await page.getByTestId('profile-language').locator('option').allInnerTexts();
      assert.deepEqual(await page.evaluate(unreadable, text + options.join('')), []);
      assert.match(await screen.locator('label', { has: page.getByTestId('profile-language') }).innerText(), /Language/);
    });
  }
});
