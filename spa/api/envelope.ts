/**
 * Readers of the service's answer envelope: most answers wrap their payload in `data`, and paged
 * lists carry `pagination` beside the list.
 */

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The payload: `body.data` when the body is an object that has it, else the body itself. */
export function unwrapData<T = unknown>(body: unknown): T {
  return (isObject(body) && 'data' in body ? body.data : body) as T;
}

/** A record payload, or null when the answer holds no object where one is expected. */
export function unwrapRecord<T extends object = Record<string, unknown>>(body: unknown): T | null {
  const payload = unwrapData(body);
  return isObject(payload) ? (payload as T) : null;
}

export interface Pagination {
  currentPage: number;
  perPage: number;
  total: number;
  lastPage: number;
  from: number | null;
  to: number | null;
  hasMorePages: boolean;
}

function num(value: unknown): number | undefined {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : undefined;
}

export function readPagination(pagination: unknown): Pagination {
  const p = isObject(pagination) ? pagination : {};
  const currentPage = num(p.current_page) ?? num(p.page) ?? 1;
  // A zero page size would make the page count infinite.
  const perPage = num(p.per_page) || 20;
  const total = num(p.total) ?? 0;
  const lastPage = num(p.last_page) ?? Math.max(1, Math.ceil(total / perPage));
  const hasMore = p.has_more_pages;
  return {
    currentPage,
    perPage,
    total,
    lastPage,
    from: num(p.from) ?? null,
    to: num(p.to) ?? null,
    hasMorePages: typeof hasMore === 'boolean' ? hasMore : currentPage < lastPage,
  };
}
