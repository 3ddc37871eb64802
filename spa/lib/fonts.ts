// Bundled with the client: nothing is fetched from outside at run time.
import '@fontsource/inter/400.css';
import '@fontsource/inter/500.css';
import '@fontsource/inter/600.css';
import '@fontsource/inter/700.css';

const WEIGHTS = [400, 500, 600, 700];
// The files are local, so this only trips when the view cannot load fonts at all; the page must
// still appear then, in the fallback font.
const FONT_LOAD_LIMIT_MS = 3000;

/** Resolves once the Inter weights are ready to draw, or after the limit; never rejects. */
export async function loadFonts(limitMs = FONT_LOAD_LIMIT_MS): Promise<void> {
  const fonts = typeof document !== 'undefined' ? document.fonts : undefined;
  if (!fonts || typeof fonts.load !== 'function') return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => (timer = setTimeout(resolve, limitMs)));
  const loaded = Promise.all(WEIGHTS.map((weight) => fonts.load(`${weight} 1em Inter`))).then(
    () => undefined,
    () => undefined,
  );
  await Promise.race([loaded, limit]);
  clearTimeout(timer);
}
