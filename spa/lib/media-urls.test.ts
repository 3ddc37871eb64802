import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiUrl, serviceOrigin } from './config';
import { buildFileLink, parseFileLinks, resolveAssistantProfileImageUrl, resolveProfilePhotoUrl, userFileDownloadUrl } from './media-urls';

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

describe('resolveAssistantProfileImageUrl', () => {
  it.each([
    ['a relative path', 'https://svc.test/app/', 'storage/a.png', 'https://svc.test/app/storage/a.png'],
    ['an /app/ path on an /app base is not doubled', 'https://svc.test/app', '/app/storage/a.png', 'https://svc.test/app/storage/a.png'],
    ['an /app/ path on a versioned API base drops the version', 'https://svc.test/api/v1', '/app/storage/a.png', 'https://svc.test/app/storage/a.png'],
    ['an /app/ path on an /api base drops it', 'https://svc.test/api/', 'app/x.png', 'https://svc.test/app/x.png'],
    ['an absolute address stays', 'https://svc.test/app', 'HTTPS://cdn.test/a.png', 'HTTPS://cdn.test/a.png'],
    ['an inline image stays', 'https://svc.test/app', 'data:image/png;base64,AA', 'data:image/png;base64,AA'],
    ['blank is none', 'https://svc.test/app', '  ', null],
  ])('%s', (_, base, path, expected) => {
    expect(resolveAssistantProfileImageUrl(path, base)).toBe(expected);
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
