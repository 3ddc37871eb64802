/**
 * What this device keeps of the signed-in user besides the tokens, and its removal. The session
 * calls `clearUserData` at sign-out and when the service refuses the refresh token: the next person
 * at this device must find nothing of the previous user, neither cached chats nor unsent messages.
 *
 * Features that keep per-user data elsewhere (IndexedDB, memory of the stores) register their
 * clean-up with `onUserDataCleared`; this module depends on none of them.
 */
import { clearCached } from './api-cache';
import { removeItem } from './storage';

/** The persisted queue of messages waiting to be sent. */
export const SEND_QUEUE_KEY = '@quorble/send_queue_v1';

type Cleanup = () => unknown;
const cleanups = new Set<Cleanup>();

/** Registers a clean-up; the result unregisters it. */
export function onUserDataCleared(cleanup: Cleanup): () => void {
  cleanups.add(cleanup);
  return () => cleanups.delete(cleanup);
}

export function clearUserData(): void {
  clearCached('profile');
  clearCached('chat-groups');
  removeItem(SEND_QUEUE_KEY);
  for (const cleanup of cleanups) {
    try {
      // An asynchronous clean-up (IndexedDB) is not awaited: signing out must not wait for it.
      Promise.resolve(cleanup()).catch((error: unknown) => console.warn('[session] clean-up failed', error));
    } catch (error) {
      console.warn('[session] clean-up failed', error);
    }
  }
}
