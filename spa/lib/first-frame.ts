/**
 * What the first frame waits for: the stored theme applied, the start language's texts and the
 * fonts. `main.tsx` starts it before it builds the router, so the waiting overlaps the rest of the
 * start and the root layout usually finds it done when it first draws.
 */
import { loadFonts } from './fonts';
import { loadStoredLocale } from './locale';
import { applyThemePreference, getStoredThemePreference } from './theme';

let preparing: Promise<void> | null = null;
let prepared = false;

/** Starts the preparation on the first call; resolves once the first frame may be drawn. */
export function prepareFirstFrame(): Promise<void> {
  preparing ??= (async () => {
    applyThemePreference(getStoredThemePreference() ?? 'auto');
    // The language and the fonts load side by side; a failure of either falls back quietly.
    await Promise.all([loadStoredLocale(), loadFonts()]);
    prepared = true;
  })();
  return preparing;
}

export function isFirstFramePrepared(): boolean {
  return prepared;
}
