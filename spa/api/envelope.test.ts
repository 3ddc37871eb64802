import { describe, expect, it } from 'vitest';
import { readPagination, unwrapData, unwrapRecord } from './envelope';

describe('result envelope', () => {
  it.each([
    ['wrapped record', { data: { id: 1 } }, { id: 1 }],
    ['bare record', { id: 1 }, { id: 1 }],
    ['wrapped list', { data: [1, 2], pagination: {} }, [1, 2]],
    ['bare list', [1, 2], [1, 2]],
    ['data null', { data: null }, null],
  ])('unwrapData: %s', (_, body, expected) => {
    expect(unwrapData(body)).toEqual(expected);
  });

  it.each([
    [{ data: null }, null],
    [{ data: [1] }, null],
    ['text', null],
    [{ data: { id: 'x' } }, { id: 'x' }],
  ])('unwrapRecord(%j) → %j', (body, expected) => {
    expect(unwrapRecord(body)).toEqual(expected);
  });
});

describe('readPagination', () => {
  it.each([
    ['nothing', undefined, { currentPage: 1, perPage: 20, total: 0, lastPage: 1, from: null, to: null, hasMorePages: false }],
    ['page and total only', { page: 2, total: 45 }, { currentPage: 2, perPage: 20, total: 45, lastPage: 3, hasMorePages: true }],
    ['last page', { current_page: 3, per_page: 20, total: 45 }, { lastPage: 3, hasMorePages: false }],
    ['explicit members win', { current_page: 1, last_page: 1, has_more_pages: true, from: 1, to: 20 }, { lastPage: 1, hasMorePages: true, from: 1, to: 20 }],
    ['zero page size', { per_page: 0, total: 10 }, { perPage: 20, lastPage: 1 }],
  ])('%s', (_, input, expected) => {
    expect(readPagination(input)).toMatchObject(expected);
  });
});
