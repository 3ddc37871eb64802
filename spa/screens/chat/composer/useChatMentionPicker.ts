/**
 * The composer's "@" suggestions: open while the cursor stands in a mention being typed; Tab picks
 * the first, arrows move the highlight, Enter picks the highlighted one, Escape hides the list
 * until the "@" or the search changes.
 */
import { useMemo, useState, type KeyboardEvent } from 'react';
import type { AssistantRecord, ChatMember, MessageType } from '@/api/chat-records';
import { applyMention, mentionCandidates, mentionQueryAt, type MentionCandidate, type MentionQuery } from '@/model/chat/mentions';

export interface MentionPickerInput {
  text: string;
  cursor: number;
  enabled: boolean;
  assistants: readonly AssistantRecord[];
  members: readonly ChatMember[];
  messageType: MessageType;
  imageInvolved: boolean;
  isSharedChat: boolean;
  ownUsername: string | null;
}

export interface MentionPicker {
  open: boolean;
  candidates: MentionCandidate[];
  highlighted: number;
  query: MentionQuery | null;
  /** Handles the key when the list is open; yields whether it did. */
  onKeyDown(event: KeyboardEvent, pick: (candidate: MentionCandidate) => void): boolean;
  setHighlighted(index: number): void;
  /** The text and cursor after picking a candidate. */
  picked(candidate: MentionCandidate): { text: string; cursor: number } | null;
}

export function useChatMentionPicker(input: MentionPickerInput): MentionPicker {
  const [highlighted, setHighlighted] = useState(0);
  const [dismissedAt, setDismissedAt] = useState<string | null>(null);
  const query = input.enabled ? mentionQueryAt(input.text, input.cursor) : null;
  const key = query ? `${query.start}:${query.search}` : null;

  const candidates = useMemo(
    () =>
      query
        ? mentionCandidates({
            text: input.text,
            query,
            assistants: input.assistants,
            members: input.members,
            messageType: input.messageType,
            imageInvolved: input.imageInvolved,
            isSharedChat: input.isSharedChat,
            ownUsername: input.ownUsername,
          })
        : [],
    // The key stands for the query; the text matters for mentions elsewhere in it.
    [key, input.text, input.assistants, input.members, input.messageType, input.imageInvolved, input.isSharedChat, input.ownUsername],
  );
  const open = key !== null && key !== dismissedAt && candidates.length > 0;
  const index = Math.min(highlighted, Math.max(0, candidates.length - 1));

  return {
    open,
    candidates,
    highlighted: index,
    query,
    setHighlighted,
    picked(candidate) {
      if (!query) return null;
      setHighlighted(0);
      return applyMention(input.text, query, candidate.handle);
    },
    onKeyDown(event, pick) {
      if (!open) return false;
      switch (event.key) {
        case 'Tab':
          pick(candidates[0]!);
          return true;
        case 'ArrowDown':
          setHighlighted(Math.min(index + 1, candidates.length - 1));
          return true;
        case 'ArrowUp':
          setHighlighted(Math.max(index - 1, 0));
          return true;
        case 'Enter':
          if (event.shiftKey) return false;
          pick(candidates[index] ?? candidates[0]!);
          return true;
        case 'Escape':
          setDismissedAt(key);
          return true;
        default:
          return false;
      }
    },
  };
}
