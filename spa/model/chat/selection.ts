/**
 * Picking messages of the open chat (to copy, forward or delete several), a part of `ChatModel`.
 * It works on the chat's state through the accessors the chat hands it, so the chat stays the one
 * writer of its store. Placeholders of answers not yet stored cannot be picked.
 */
import type { Id } from '@/api/chat-records';

interface SelectionSlice {
  selectionMode: boolean;
  selectedMessageIds: string[];
}

export interface SelectionDeps {
  get: () => SelectionSlice;
  set: (patch: Partial<SelectionSlice>) => void;
}

const none = (): SelectionSlice => ({ selectionMode: false, selectedMessageIds: [] });

export function selectionMethods({ get, set }: SelectionDeps) {
  return {
    enterSelectionModeWithMessage(messageId: Id): boolean {
      const id = String(messageId);
      if (id.startsWith('placeholder')) return false;
      set({ selectionMode: true, selectedMessageIds: [id] });
      return true;
    },

    /** The last message unpicked ends the selection. */
    toggleMessageSelection(messageId: Id): void {
      const id = String(messageId);
      const selected = get().selectedMessageIds;
      if (selected.includes(id)) {
        const rest = selected.filter((x) => x !== id);
        set(rest.length === 0 ? none() : { selectedMessageIds: rest });
      } else if (!id.startsWith('placeholder')) {
        set({ selectionMode: true, selectedMessageIds: [...selected, id] });
      }
    },

    exitSelectionMode(): void {
      set(none());
    },
  };
}
