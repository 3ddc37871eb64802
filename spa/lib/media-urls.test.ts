import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiUrl, serviceOrigin } from './config';
import { buildFileLink, parseFileLinks, resolveProfilePhotoUrl, userFileDownloadUrl } from './media-urls';

afterEach(() => vi.unstubAllGlobals());

describe('resolveProfilePhotoUrl', () => {
  it.each([
    ['storage/photos/a.jpg', `${apiUrl}storage/photos/a.jpg`],
    ['/storage/a.jpg', `${apiUrl}storage/a.jpg`],
    ['  /storage/a.jpg  ', `${apiUrl}storage/a.jpg`],
    ['https://cdn.example/a.jpg', 'https://cdn.example/a.jpg'],
    ['HTTP://cdn.example/a.jpg', 'HTTP://cdn.example/a.jpg'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['   ', null],
    [null, null],
  ])('%j → %j', (path, expected) => {
    expect(resolveProfilePhotoUrl(path)).toBe(expected);
  });
});

describe('file links', () => {
  it('download address under the API base', () => {
    expect(userFileDownloadUrl('f-1')).toBe(`${apiUrl}api/v1/user/file/f-1/download`);
  });

  it('links use the page origin, or the service origin where the page has none', () => {
    vi.stubGlobal('location', { origin: 'quorble://app' });
    expect(buildFileLink('abc')).toBe('quorble://app/file/abc');
    vi.stubGlobal('location', { origin: 'null' });
    expect(buildFileLink('abc')).toBe(`${serviceOrigin}/file/abc`);
  });

  it('finds every link with its id, with or without origin', () => {
    const text =
      'see https://q.example/file/0a1b2c3d-4e5f and /file/DEADBEEF, not /file/abc nor /file/abcdef12xyz';
    expect(parseFileLinks(text).map(({ match, fileUuid }) => [match, fileUuid])).toEqual([
      ['https://q.example/file/0a1b2c3d-4e5f', '0a1b2c3d-4e5f'],
      ['/file/DEADBEEF', 'DEADBEEF'],
    ]);
  });
});
