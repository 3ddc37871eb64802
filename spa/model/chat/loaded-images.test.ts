import { beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '@/test/memory-storage';
import { loadImagesOf, reloadLoadedImages } from './loaded-images';

describe('remembered "Load image" choices', () => {
  beforeEach(() => {
    vi.stubGlobal('localStorage', new MemoryStorage());
    reloadLoadedImages();
  });

  it('are kept per message across a restart, the newest 500', () => {
    for (let i = 0; i < 502; i++) loadImagesOf(`m${i}`);
    loadImagesOf('m501');
    const stored = JSON.parse(localStorage.getItem('@quorble/loaded-images')!);
    expect(stored).toHaveLength(500);
    expect(stored.slice(0, 2)).toEqual(['m2', 'm3']);
    expect(stored.at(-1)).toBe('m501');
  });

  it('a damaged record counts as no choice made', () => {
    localStorage.setItem('@quorble/loaded-images', '{"m1": true');
    expect(() => reloadLoadedImages()).not.toThrow();
    loadImagesOf('m2');
    expect(JSON.parse(localStorage.getItem('@quorble/loaded-images')!)).toEqual(['m2']);
  });
});
