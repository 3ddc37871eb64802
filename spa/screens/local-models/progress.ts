import type { TFunction } from 'i18next';
import { formatFileSizeBytes } from '@/lib/file-size';

export type TimeLeft =
  | { unit: 'seconds'; seconds: number }
  | { unit: 'minutes'; minutes: number }
  | { unit: 'hours'; hours: number; minutes: number };

/** Time left at the measured speed; null while there is no speed or less than a second is left. */
export function estimateTimeLeft(remainingBytes: number, bytesPerSec: number | null | undefined): TimeLeft | null {
  if (typeof bytesPerSec !== 'number' || !(bytesPerSec >= 1)) return null;
  const seconds = Math.max(0, Math.round(remainingBytes / bytesPerSec));
  if (seconds < 1) return null;
  if (seconds < 60) return { unit: 'seconds', seconds };
  if (seconds < 3600) return { unit: 'minutes', minutes: Math.ceil(seconds / 60) };
  const hours = Math.floor(seconds / 3600);
  return { unit: 'hours', hours, minutes: Math.ceil((seconds - hours * 3600) / 60) };
}

export function progressPercent(bytesWritten: number, totalBytes: number): number {
  const fraction = Math.min(1, Math.max(0, bytesWritten / Math.max(totalBytes, 1)));
  return Math.round(fraction * 100);
}

export function formatTimeLeft(t: TFunction, left: TimeLeft): string {
  switch (left.unit) {
    case 'seconds':
      return t('local_models.eta_seconds', { seconds: left.seconds });
    case 'minutes':
      return t('local_models.eta_minutes', { minutes: left.minutes });
    case 'hours':
      return t('local_models.eta_hours', { hours: left.hours, minutes: left.minutes });
  }
}

export interface ProgressLabels {
  percent: number;
  /** "1.2 GB / 4.4 GB" */
  sizes: string;
  /** "27%", "27% · paused" or "27% · 3 min left" */
  status: string;
}

export function progressLabels(
  t: TFunction,
  bytesWritten: number,
  totalBytes: number,
  bytesPerSec: number | null,
  paused: boolean,
): ProgressLabels {
  const percent = progressPercent(bytesWritten, totalBytes);
  const sizes = `${formatFileSizeBytes(bytesWritten)} / ${formatFileSizeBytes(totalBytes)}`;
  if (paused) return { percent, sizes, status: t('local_models.progress_paused', { percent }) };
  const left = estimateTimeLeft(totalBytes - bytesWritten, bytesPerSec);
  const status = left
    ? t('local_models.progress_eta', { percent, eta: formatTimeLeft(t, left) })
    : t('local_models.progress_percent', { percent });
  return { percent, sizes, status };
}
