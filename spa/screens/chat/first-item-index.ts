/**
 * Where the message list's first item stands in an unbounded index space. The virtualised list
 * keeps its place across a prepend only when told how many items came before the ones it shows:
 * its first index drops by exactly that many.
 */
import { useRef } from 'react';

/** Far from zero, so that a long chat can be paged back for a very long time. */
export const FIRST_INDEX_START = 10_000_000;

/**
 * The first index after the keys changed from `previous` to `next`: the first previous key that is
 * still there anchors the list, and everything that appeared (or vanished) before it moves the
 * first index by as much.
 */
export function shiftFirstIndex(previous: readonly string[], next: readonly string[], first: number): number {
  if (previous.length === 0) return first;
  const position = new Map<string, number>();
  next.forEach((key, i) => position.set(key, i));
  for (let i = 0; i < previous.length; i += 1) {
    const at = position.get(previous[i]!);
    if (at !== undefined) return first - (at - i);
  }
  return first;
}

/** The first index for the keys of this render; `keys` must change identity only when the list does. */
export function useFirstItemIndex(keys: readonly string[]): number {
  const held = useRef({ keys, first: FIRST_INDEX_START });
  if (held.current.keys !== keys) {
    held.current = { keys, first: shiftFirstIndex(held.current.keys, keys, held.current.first) };
  }
  return held.current.first;
}
