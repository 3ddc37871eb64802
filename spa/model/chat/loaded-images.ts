import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { readItem, writeItem } from '@/lib/storage';

/**
 * The messages whose pictures from outside the service the reader chose to load ("Load image"):
 * remembered per message, across reopening the chat and restarting, so the choice is asked once.
 */
const STORAGE_KEY = '@quorble/loaded-images';
/** The most recent choices kept; older messages ask again. */
const KEPT = 500;

function readIds(): string[] {
  try {
    const parsed: unknown = JSON.parse(readItem(STORAGE_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === 'string').slice(-KEPT) : [];
  } catch {
    return [];
  }
}

const store = createStore<{ ids: ReadonlySet<string> }>(() => ({ ids: new Set(readIds()) }));

export function loadImagesOf(messageId: string): void {
  const { ids } = store.getState();
  if (ids.has(messageId)) return;
  const next = [...ids, messageId].slice(-KEPT);
  writeItem(STORAGE_KEY, JSON.stringify(next));
  store.setState({ ids: new Set(next) });
}

/** Whether the reader let this message's outside pictures load; false for a message without id. */
export function useImagesLoaded(messageId: string | null): boolean {
  return useStore(store, (state) => messageId !== null && state.ids.has(messageId));
}

/** Reads the choices from storage again (tests, a signed-out user's data cleared). */
export function reloadLoadedImages(): void {
  store.setState({ ids: new Set(readIds()) });
}
