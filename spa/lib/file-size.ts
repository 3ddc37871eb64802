import { i18n } from './i18n';

const UNITS = ['kilobyte', 'megabyte', 'gigabyte'] as const;

/**
 * A byte count for people, in the interface language's numbers and unit names ("1.9 GB", "12 kB",
 * "1,9 Go"): "—" when unknown, "512 B" below a kilobyte. Binary steps of 1024; one decimal only
 * below 10, where it still says something. GB is the largest unit.
 */
export function formatFileSizeBytes(bytes: number | null | undefined, locale: string = i18n.language): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 0) return '—';
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes;
  let unit: (typeof UNITS)[number] = 'kilobyte';
  for (const next of UNITS) {
    value /= 1024;
    unit = next;
    if (value < 1024) break;
  }
  const digits = value < 10 ? 1 : 0;
  return new Intl.NumberFormat(locale, {
    style: 'unit',
    unit,
    unitDisplay: 'short',
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
    useGrouping: false,
  }).format(value);
}
