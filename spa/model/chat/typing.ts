/**
 * Typing in the open chat, a part of `ChatModel`: the user's typing signal to the other people
 * and the people shown as typing. It works on the chat's state through the accessors the chat
 * hands it, so the chat stays the one writer of its store.
 */
import type * as chatsApi from '@/api/chats';
import { sameId, type Id } from '@/api/chat-records';

export const TYPING_TIMEOUT_MS = 4500;
export const TYPING_SIGNAL_INTERVAL_MS = 2500;

interface TypingSlice {
  group_id: string | null;
  isSharedChat: boolean;
  isDm: boolean;
  currentUserNickname: string | null;
  typingMembers: string[];
}

export interface TypingDeps {
  get: () => TypingSlice;
  set: (patch: Pick<TypingSlice, 'typingMembers'>) => void;
  now: () => number;
  postTypingSignal?: typeof chatsApi.postTypingSignal | undefined;
}

export function createTyping({ get, set, now, postTypingSignal }: TypingDeps) {
  const timers = new Map<string, ReturnType<typeof setTimeout>>();
  let lastSignal: { chatId: string; at: number } | null = null;

  return {
    /** Forgets who was typing (the chat was left); the state itself is emptied by the chat. */
    stop(): void {
      for (const timer of timers.values()) clearTimeout(timer);
      timers.clear();
    },

    methods: {
      /**
       * The user is typing: tells the other people of a shared or direct chat, at most once per
       * 2.5 s. Yields whether a signal went out; failures are ignored.
       */
      signalTyping(): boolean {
        const { group_id: id, isSharedChat, isDm } = get();
        if (id === null || !(isSharedChat || isDm) || !postTypingSignal) return false;
        const at = now();
        if (lastSignal?.chatId === id && at - lastSignal.at < TYPING_SIGNAL_INTERVAL_MS) return false;
        lastSignal = { chatId: id, at };
        postTypingSignal(id).catch(() => undefined);
        return true;
      },

      /** Someone types in a chat: shown for 4.5 s after their last typing event. */
      handleTypingEvent(nickname: unknown, chatId: Id): void {
        const name = typeof nickname === 'string' ? nickname.trim() : '';
        if (!sameId(get().group_id, chatId) || name === '' || name === get().currentUserNickname) return;
        const held = timers.get(name);
        if (held) clearTimeout(held);
        if (!get().typingMembers.includes(name)) set({ typingMembers: [...get().typingMembers, name] });
        timers.set(
          name,
          setTimeout(() => {
            timers.delete(name);
            set({ typingMembers: get().typingMembers.filter((n) => n !== name) });
          }, TYPING_TIMEOUT_MS),
        );
      },
    },
  };
}
