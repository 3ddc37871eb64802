/**
 * Local chats live only in this client's storage, one entry per catalog model. Reading forgives
 * anything: a conversation that cannot be read opens empty instead of breaking the screen.
 */
import { readItem, removeItem, writeItem } from './storage';

export interface LocalChatTurn {
  id: string;
  role: 'user' | 'assistant';
  content: string;
}

export function localChatKey(modelId: string): string {
  return `@quorble:local-chat:${modelId}`;
}

function isTurn(value: unknown): value is LocalChatTurn {
  if (typeof value !== 'object' || value === null) return false;
  const turn = value as Record<string, unknown>;
  return (
    typeof turn.id === 'string' &&
    (turn.role === 'user' || turn.role === 'assistant') &&
    typeof turn.content === 'string'
  );
}

/** The turns of a stored value; unreadable values and elements are dropped silently. */
export function parseLocalChat(raw: string | null): LocalChatTurn[] {
  if (raw === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  // Only the three known members are kept, so a stray member is not written back forever.
  return value.filter(isTurn).map(({ id, role, content }) => ({ id, role, content }));
}

export interface LocalChatStorage {
  read(modelId: string): Promise<LocalChatTurn[]>;
  write(modelId: string, turns: readonly LocalChatTurn[]): void;
  remove(modelId: string): void;
}

export const localChatStorage: LocalChatStorage = {
  read: async (modelId) => parseLocalChat(readItem(localChatKey(modelId))),
  write: (modelId, turns) => writeItem(localChatKey(modelId), JSON.stringify(turns)),
  remove: (modelId) => removeItem(localChatKey(modelId)),
};
