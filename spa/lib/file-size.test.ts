import { describe, expect, it } from 'vitest';
import { formatFileSizeBytes } from './file-size';

describe('formatFileSizeBytes', () => {
  it.each([
    [undefined, '—'],
    [null, '—'],
    [Number.NaN, '—'],
    [Number.POSITIVE_INFINITY, '—'],
    [-1, '—'],
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10 * 1024, '10 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 * 1024, '1.0 MB'],
    [985661440, '940 MB'],
    [2019377696, '1.9 GB'],
    [4683074240, '4.4 GB'],
    [9053114816, '8.4 GB'],
    [2000 * 1024 ** 3, '2000 GB'],
  ])('%s → %s', (bytes, text) => {
    expect(formatFileSizeBytes(bytes)).toBe(text);
  });
});
