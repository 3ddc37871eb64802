import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '@/test/memory-storage';
import { clearStoredTokens, getStoredTokens, getValidAccessToken, isTokenValid, setStoredTokens } from './token-store';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal('localStorage', storage);
});
afterEach(() => vi.unstubAllGlobals());

describe('isTokenValid', () => {
  const now = 1_700_000_000_000;
  it.each([
    ['expires in 2 minutes', now + 120_000, true],
    ['expires in 60.001 s', now + 60_001, true],
    ['expires in exactly 60 s', now + 60_000, false],
    ['expires in 59 s', now + 59_000, false],
    ['already expired', now - 1, false],
    ['no expiry', null, false],
    ['NaN expiry', Number.NaN, false],
  ])('%s → %s', (_, expiresAt, valid) => {
    expect(isTokenValid(expiresAt, now)).toBe(valid);
  });
});

describe('token store', () => {
  it('stores the expiry as now + lifetime and reads it back', () => {
    setStoredTokens('a1', 'r1', 300, 1_000);
    expect(storage.snapshot()).toEqual({ kc_access_token: 'a1', kc_refresh_token: 'r1', kc_token_expires: '301000' });
    expect(getStoredTokens()).toEqual({ accessToken: 'a1', refreshToken: 'r1', expiresAt: 301_000 });
  });

  it.each([
    ['garbage', 'soon', null],
    ['decimal text', '1234.9', 1234],
  ])('an expiry stored as %s reads as %s', (_, stored, expected) => {
    storage.setItem('kc_token_expires', stored);
    expect(getStoredTokens().expiresAt).toBe(expected);
  });

  it('clear removes all three keys and nothing else', () => {
    setStoredTokens('a', 'r', 60);
    storage.setItem('@quorble/locale', 'fr');
    clearStoredTokens();
    expect(storage.snapshot()).toEqual({ '@quorble/locale': 'fr' });
  });

  it('hands out the access token only inside its validity window', () => {
    setStoredTokens('a', 'r', 59, 0);
    expect(getValidAccessToken(0)).toBeNull();
    setStoredTokens('a', 'r', 61, 0);
    expect(getValidAccessToken(0)).toBe('a');
  });

  it('without usable storage, reads yield nothing and writes are skipped', () => {
    vi.stubGlobal('localStorage', {
      getItem() {
        throw new Error('denied');
      },
      setItem() {
        throw new Error('denied');
      },
      removeItem() {
        throw new Error('denied');
      },
    });
    expect(() => setStoredTokens('a', 'r', 60)).not.toThrow();
    expect(() => clearStoredTokens()).not.toThrow();
    expect(getStoredTokens()).toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
  });
});
