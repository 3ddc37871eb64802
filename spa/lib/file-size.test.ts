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
    [1024, '1.0 kB'],
    [1536, '1.5 kB'],
    [10 * 1024, '10 kB'],
    [1024 * 1024 - 1, '1024 kB'],
    [1024 * 1024, '1.0 MB'],
    [985661440, '940 MB'],
    [2019377696, '1.9 GB'],
    [4683074240, '4.4 GB'],
    [9053114816, '8.4 GB'],
    [2000 * 1024 ** 3, '2000 GB'],
  ])('%s → %s', (bytes, text) => {
    expect(formatFileSizeBytes(bytes, 'en')).toBe(text);
  });

  it.each([
    ['fr', 985661440, '940 Mo'],
    ['fr', 2019377696, '1,9 Go'],
    ['ru', 4683074240, '4,4 ГБ'],
    ['pt', 2000 * 1024 ** 3, '2000 GB'],
  ])('in %s: %s → %s', (locale, bytes, text) => {
    // Some languages put a no-break space (of either width, by ICU version) before the unit.
    expect(formatFileSizeBytes(bytes, locale).replace(/\s/gu, ' ')).toBe(text);
  });
});
