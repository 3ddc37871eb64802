import { describe, expect, it } from 'vitest';
import { t } from '@/lib/i18n';
import { estimateTimeLeft, formatTimeLeft, progressLabels, progressPercent } from './progress';

describe('time estimate', () => {
  it.each([
    ['no speed', 1000, null, null],
    ['a speed under 1 B/s', 1000, 0.5, null],
    ['0.4 s left', 400, 1000, null],
    ['1 s left', 1000, 1000, '1s left'],
    ['59 s left', 59_000, 1000, '59s left'],
    ['90 s left', 90_000, 1000, '2 min left'],
    ['60 s left', 60_000, 1000, '1 min left'],
    ['3,700 s left', 3_700_000, 1000, '1h 2m left'],
    ['exactly 2 h left', 7_200_000, 1000, '2h 0m left'],
    ['nothing left (negative)', -5000, 1000, null],
  ])('%s', (_label, remaining, speed, text) => {
    const left = estimateTimeLeft(remaining, speed);
    expect(left === null ? null : formatTimeLeft(t, left)).toBe(text);
  });
});

describe('progress labels', () => {
  it.each([
    [0, 0, 0],
    [50, 0, 100],
    [1, 3, 33],
    [2, 3, 67],
    [150, 100, 100],
  ])('%s of %s is %s %%', (written, total, percent) => {
    expect(progressPercent(written, total)).toBe(percent);
  });

  it('shows sizes, percent and the estimate; "paused" instead of the estimate while paused', () => {
    const gib = 1024 ** 3;
    expect(progressLabels(t, gib, 4 * gib, 10 * 1024 * 1024, false)).toEqual({
      percent: 25,
      sizes: '1.0 GB / 4.0 GB',
      status: '25% · 6 min left', // 3 GiB at 10 MiB/s: 307 s
    });
    expect(progressLabels(t, gib, 4 * gib, 10 * 1024 * 1024, true).status).toBe('25% · paused');
    expect(progressLabels(t, gib, 4 * gib, null, false).status).toBe('25%');
  });
});
