import { describe, expect, it } from 'vitest';
import { shiftFirstIndex } from './first-item-index';

const FIRST = 1000;

describe('first index of the message list', () => {
  it.each([
    { name: 'an older page prepended', previous: ['c', 'd'], next: ['a', 'b', 'c', 'd'], first: FIRST - 2 },
    { name: 'new blocks appended', previous: ['c', 'd'], next: ['c', 'd', 'e'], first: FIRST },
    { name: 'a resync inserting between held blocks', previous: ['c', 'e'], next: ['c', 'd', 'e'], first: FIRST },
    { name: 'older pages and new blocks at once', previous: ['c'], next: ['a', 'b', 'c', 'd'], first: FIRST - 2 },
    { name: 'the first block hidden', previous: ['a', 'b', 'c'], next: ['b', 'c'], first: FIRST + 1 },
    { name: 'the first block hidden while a page is prepended', previous: ['c', 'd'], next: ['a', 'b', 'd'], first: FIRST - 1 },
    { name: 'nothing held before', previous: [], next: ['a', 'b'], first: FIRST },
    { name: 'every block replaced', previous: ['a'], next: ['x', 'y'], first: FIRST },
  ])('$name', ({ previous, next, first }) => {
    expect(shiftFirstIndex(previous, next, FIRST)).toBe(first);
  });
});
