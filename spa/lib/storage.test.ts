import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '@/test/memory-storage';
import { setCached } from './api-cache';
import { getStoredTokens, setStoredTokens } from './token-store';
import { SEND_QUEUE_KEY } from './user-data';
import { writeItem } from './storage';

/** A storage that refuses writes beyond `limit` characters of keys and values, as browsers do. */
class FullStorage extends MemoryStorage {
  constructor(private readonly limit: number) {
    super();
  }
  private used(except?: string) {
    return Object.entries(this.snapshot())
      .filter(([key]) => key !== except)
      .reduce((sum, [key, value]) => sum + key.length + value.length, 0);
  }
  override setItem(key: string, value: string) {
    if (this.used(key) + key.length + value.length > this.limit) {
      throw Object.assign(new Error('The quota has been exceeded.'), { name: 'QuotaExceededError' });
    }
    super.setItem(key, value);
  }
}

let storage: FullStorage;
beforeEach(() => {
  storage = new FullStorage(600);
  vi.stubGlobal('localStorage', storage);
});
afterEach(() => vi.unstubAllGlobals());

describe('a full storage', () => {
  it('gives up cached records so that new tokens are written; the send queue stays', () => {
    writeItem(SEND_QUEUE_KEY, JSON.stringify([{ chatGroupId: 'c1', text: 'unsent' }]));
    setCached('profile', { id: 1, bio: 'x'.repeat(200) });
    setCached('chat-groups', { groups: 'y'.repeat(200) });
    setStoredTokens('access-token', 'refresh-token-'.repeat(4), 300);
    expect(getStoredTokens()).toMatchObject({ accessToken: 'access-token', refreshToken: 'refresh-token-'.repeat(4) });
    expect(storage.getItem(SEND_QUEUE_KEY)).toContain('unsent');
    expect(storage.getItem('@quorble/cache/profile')).toBeNull();
  });

  it('a value too big even for the emptied storage is not written, and nothing throws', () => {
    setCached('profile', { id: 1 });
    expect(() => writeItem('kc_access_token', 'z'.repeat(1000))).not.toThrow();
    expect(storage.getItem('kc_access_token')).toBeNull();
  });
});
