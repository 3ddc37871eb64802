import { describe, expect, it } from 'vitest';
import { errorText, isRequestCancelled } from './failures';

describe('isRequestCancelled', () => {
  it.each([
    ['an abort', new DOMException('stopped', 'AbortError'), true],
    ["the HTTP library's cancel", { name: 'CanceledError' }, true],
    ["the HTTP library's cancel code", { code: 'ERR_CANCELED' }, true],
    ['a network failure', { code: 'ERR_NETWORK' }, false],
    ['an ordinary error', new Error('boom'), false],
    ['nothing', null, false],
  ])('%s → %s', (_name, error, cancelled) => {
    expect(isRequestCancelled(error)).toBe(cancelled);
  });
});

describe('errorText', () => {
  it.each([
    ["an error's own message", new Error('disk full'), 'disk full'],
    ['an error without a message', new Error(''), 'fallback'],
    ['a thrown text', 'text', 'fallback'],
    ['nothing', undefined, 'fallback'],
  ])('%s', (_name, error, text) => {
    expect(errorText(error, 'fallback')).toBe(text);
  });
});
