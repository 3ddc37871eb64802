/**
 * The last message of each chat, for the one-line preview under its name in the chat list. The
 * service's list carries no message text, so the preview is learnt from what the client sees: the
 * open chat, messages announced live, and the newest page cached for recently opened chats.
 */
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { idText, messageText, parseTime, type ChatGroupPayload, type Id, type MessageRecord } from '../../api/chat-records';
import type { ChatCache } from '@/model/chat-list/chat-cache-db';
import { markdownToPlainText } from '../../lib/markdown-plain';
import { onUserDataCleared } from '../../lib/user-data';
import { PLACEHOLDER_PREFIX, visibleBlocks, isPlaceholderQuestion, type Block } from '@/model/chat/chat-blocks';
import { chatCache } from '@/model/chat-list/chat-cache';
import { ChatModel, type ChatModelApi } from '@/model/chat/chat';
import { sessionStore } from '@/model/session/session';

export interface ChatPreview {
  /** Plain text on one line, Markdown marks removed. */
  text: string;
  /** Who wrote it: a nickname, an assistant's name, or null for the user. */
  author: string | null;
  at: number;
}

const PREVIEW_MAX = 140;

function previewText(markdown: string): string {
  const plain = markdownToPlainText(markdown);
  return plain.length > PREVIEW_MAX ? `${plain.slice(0, PREVIEW_MAX - 1).trimEnd()}…` : plain;
}

function trimmed(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The newest message of the blocks that has text; answers name their assistant. */
export function previewOfBlocks(blocks: readonly Block[]): ChatPreview | null {
  let best: ChatPreview | null = null;
  const offer = (record: MessageRecord, author: string | null) => {
    const text = previewText(messageText(record));
    const at = parseTime(record.created_at) ?? 0;
    if (text !== '' && (best === null || at >= best.at)) best = { text, author, at };
  };
  // The newest block is enough unless all of its messages are empty (an answer still starting).
  for (let i = blocks.length - 1; i >= 0 && best === null; i -= 1) {
    const block = blocks[i]!;
    if (!isPlaceholderQuestion(block.question) && !block.question.content_deleted_at && !trimmed(block.question.system_event)) {
      offer(block.question, trimmed(block.question.sender_nickname) || null);
    }
    for (const answer of block.answers) {
      if (answer.deleted_at) continue;
      offer(answer, trimmed(answer.assistant?.name) || trimmed(answer.assistant_name) || null);
    }
  }
  return best;
}

export function createChatPreviews(deps: { cache: ChatCache; chat: ChatModelApi; ownNickname?: () => string | null }) {
  const store = createStore<{ previews: Record<string, ChatPreview> }>(() => ({ previews: {} }));
  const seeded = new Set<string>();

  const api = {
    store,

    /** Keeps the newer of the held and the offered preview. */
    offer(chatId: Id, preview: ChatPreview | null): void {
      const id = idText(chatId);
      if (id === null || preview === null) return;
      const held = store.getState().previews[id];
      if (held && held.at > preview.at) return;
      if (held && held.at === preview.at && held.text === preview.text && held.author === preview.author) return;
      store.setState({ previews: { ...store.getState().previews, [id]: preview } });
    },

    /** A message announced live: its text and sender. */
    offerMessage(chatId: Id, message: { text: unknown; author: unknown; at: unknown }): void {
      const text = typeof message.text === 'string' ? previewText(message.text) : '';
      if (text === '') return;
      const own = deps.ownNickname?.() ?? null;
      const author = trimmed(message.author);
      api.offer(chatId, { text, author: author === '' || author === own ? null : author, at: parseTime(message.at) ?? Date.now() });
    },

    /** Chats listed without a known preview take theirs from the cached newest page, once each. */
    async seedFromCache(chatIds: readonly string[]): Promise<void> {
      const missing = chatIds.filter((id) => !seeded.has(id) && store.getState().previews[id] === undefined);
      for (const id of missing) seeded.add(id);
      await Promise.all(
        missing.map(async (id) => {
          const payload: ChatGroupPayload | null = await deps.cache.readChat(id).catch(() => null);
          const messages = (Array.isArray(payload?.messages) ? [...payload.messages] : []).sort(
            (a, b) => (parseTime(a.created_at) ?? 0) - (parseTime(b.created_at) ?? 0),
          );
          // A cached answer has no question beside it; a placeholder question is skipped.
          const blocks: Block[] = messages.map((m) =>
            m.role === 'assistant' ? { message_hash: '', question: { id: `${PLACEHOLDER_PREFIX}cached` }, answers: [m] } : { message_hash: '', question: m, answers: [] },
          );
          api.offer(id, previewOfBlocks(blocks));
        }),
      );
    },

    reset(): void {
      seeded.clear();
      store.setState({ previews: {} });
    },
  };

  // The open chat: whatever it shows last is the chat's latest message.
  deps.chat.store.subscribe((state, previous) => {
    if (state.messages === previous.messages && state.messageOrder === previous.messageOrder) return;
    if (state.group_id === null) return;
    const blocks = visibleBlocks({ messages: state.messages, messageOrder: state.messageOrder });
    const preview = previewOfBlocks(blocks);
    if (preview && preview.author !== null && preview.author === (deps.ownNickname?.() ?? null)) preview.author = null;
    api.offer(state.group_id, preview);
  });

  return api;
}

export type ChatPreviewsApi = ReturnType<typeof createChatPreviews>;

export const ChatPreviews: ChatPreviewsApi = createChatPreviews({
  cache: chatCache,
  chat: ChatModel,
  ownNickname: () => sessionStore.getState().user?.nickname ?? null,
});
onUserDataCleared(() => ChatPreviews.reset());

export function useChatPreview(chatId: string, previews: ChatPreviewsApi = ChatPreviews): ChatPreview | undefined {
  return useStore(previews.store, (s) => s.previews[chatId]);
}
