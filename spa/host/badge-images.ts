/**
 * The unread count drawn for the desktop: the taskbar overlay (a red rounded square) and the tray
 * image (the program's icon with a red circle at the top right). Both are PNG bytes; drawing needs
 * a canvas, so a page without one gets no image.
 */
import TRAY_BASE_ICON_DATA_URI from '@/assets/tray-base-icon-64.png?inline';

export { TRAY_BASE_ICON_DATA_URI };

export const BADGE_RED = '#FF3B30';
const SIZE = 64;
const FONT_LIST = '"Segoe UI", Arial, sans-serif';

/** The count as the badges write it: "99+" past 99. */
export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

function canvas(size: number): [HTMLCanvasElement, CanvasRenderingContext2D] | null {
  if (typeof document !== 'object') return null;
  const element = document.createElement('canvas');
  element.width = size;
  element.height = size;
  const context = element.getContext('2d');
  return context ? [element, context] : null;
}

async function pngBytes(element: HTMLCanvasElement): Promise<Uint8Array | null> {
  const blob = await new Promise<Blob | null>((resolve) => {
    try {
      element.toBlob(resolve, 'image/png');
    } catch {
      resolve(null);
    }
  });
  return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
}

export async function drawOverlayImage(count: number): Promise<Uint8Array | null> {
  const big = canvas(SIZE);
  const small = canvas(32);
  if (!big || !small) return null;
  const [, ctx] = big;
  const text = badgeText(count);
  ctx.fillStyle = BADGE_RED;
  ctx.beginPath();
  ctx.roundRect(0, 0, SIZE, SIZE, 0.3 * SIZE);
  ctx.fill();
  ctx.fillStyle = '#FFFFFF';
  ctx.font = `bold ${Math.round(0.82 * SIZE)}px ${FONT_LIST}`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  const maxWidth = 0.86 * SIZE;
  const width = ctx.measureText(text).width;
  const y = SIZE / 2 + 0.06 * SIZE;
  if (width > maxWidth) {
    // Squeezed horizontally, not shrunk: the digits keep their height.
    ctx.save();
    ctx.translate(SIZE / 2, y);
    ctx.scale(maxWidth / width, 1);
    ctx.fillText(text, 0, 0);
    ctx.restore();
  } else {
    ctx.fillText(text, SIZE / 2, y);
  }
  const [smallCanvas, smallCtx] = small;
  smallCtx.imageSmoothingEnabled = true;
  smallCtx.imageSmoothingQuality = 'high';
  smallCtx.drawImage(big[0], 0, 0, 32, 32);
  return pngBytes(smallCanvas);
}

let baseImage: Promise<HTMLImageElement | null> | null = null;

/** The program's icon, decoded once; null when it cannot be loaded (then it is tried again next time). */
function loadBaseImage(source: string): Promise<HTMLImageElement | null> {
  baseImage ??= new Promise<HTMLImageElement | null>((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = source;
  }).then((image) => {
    if (!image) baseImage = null;
    return image;
  });
  return baseImage;
}

/**
 * The tray image for a count above 0, or null when there is none to draw: no canvas, or a base
 * icon that does not load (a badge on an empty picture would leave the tray blank).
 */
export async function drawTrayImage(count: number, baseSource: string = TRAY_BASE_ICON_DATA_URI): Promise<Uint8Array | null> {
  const base = await loadBaseImage(baseSource);
  const drawn = base ? canvas(SIZE) : null;
  if (!base || !drawn) return null;
  const [element, ctx] = drawn;
  ctx.drawImage(base, 0, 0, SIZE, SIZE);
  const text = badgeText(count);
  const diameter = Math.round(38.4);
  const cx = 26 + diameter / 2;
  const cy = diameter / 2;
  ctx.fillStyle = BADGE_RED;
  ctx.beginPath();
  ctx.arc(cx, cy, diameter / 2, 0, Math.PI * 2);
  ctx.fill();
  const factor = text.length >= 3 ? 0.46 : text.length === 2 ? 0.56 : 0.7;
  ctx.fillStyle = '#FFFFFF';
  ctx.font = `bold ${Math.round(diameter * factor)}px ${FONT_LIST}`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, cx, cy + 0.06 * diameter);
  return pngBytes(element);
}
