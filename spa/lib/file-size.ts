const UNITS = ['KB', 'MB', 'GB'] as const;

/**
 * A byte count for people: "—" when unknown, "512 B", "1.9 GB", "940 MB". Binary steps of 1024;
 * one decimal only below 10, where it still says something. GB is the largest unit.
 */
export function formatFileSizeBytes(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes < 0) return '—';
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes;
  let unit: (typeof UNITS)[number] = 'KB';
  for (const next of UNITS) {
    value /= 1024;
    unit = next;
    if (value < 1024) break;
  }
  return `${value < 10 ? value.toFixed(1) : Math.round(value)} ${unit}`;
}
