/**
 * The open-chat store (`ChatModel`): the one chat on screen with its blocks, assistants, pins,
 * people and paging. A chat is opened only through `initChat`; every asynchronous step checks that
 * its chat is still the open one (the opening's own cancellation signal) and drops its result
 * otherwise.
 *
 * Entry points for the features built on it: `handlerRequestMessages` merges any incoming messages;
 * `upsertLocalBlock`, `updateBlock` and `removeBlock` handle blocks that exist only on this device
 * (a message being sent, queued, a live-voice turn); the `apply*`, `handle*` and `merge*` methods
 * take the events of the global stream; `subscribeChatOpened` runs after each fresh load.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import * as chatsApi from '@/api/chats';
import { failureOf, failureText } from '@/api/auth-errors';
import {
  idText,
  isObject,
  mentionHandle,
  sameId,
  validMessageTypes,
  type AssistantRecord,
  type ChatGroupPayload,
  type ChatMember,
  type Id,
  type MessageRecord,
  type MessageType,
  type Reaction,
  type ServerPin,
} from '@/api/chat-records';
import type { ChatCache } from '@/model/chat-list/chat-cache-db';
import {
  addBlock,
  collectAttachments,
  findMessage,
  isPendingAnswer,
  isPlaceholderQuestion,
  isProvisionalBlock,
  mergeMessages,
  newestQuestionId,
  pinnedMessages,
  PIN_LIMIT,
  visibleBlocks,
  type Block,
  type BlockContent,
  type Blocks,
  type PinnedEntry,
} from './chat-blocks';
import { RecentChats } from './recent-chats';
import { onUserDataCleared } from '@/lib/user-data';
import { UserAssistantsModel } from '@/model/assistants/assistants';
import { chatCache } from '@/model/chat-list/chat-cache';
import { ChatGroupsModel, type ChatGroupsModelApi } from '@/model/chat-list/groups';
import { isRequestCancelled } from '@/lib/failures';
import { selectionMethods } from './selection';
import { createTyping } from './typing';
import { IDLE_SEND_PORT, type ReadonlyStore, type SendFlags, type SendPort } from './send-flags';

export { TYPING_SIGNAL_INTERVAL_MS, TYPING_TIMEOUT_MS } from './typing';

export const PAGE_SIZE = 50;
export const JUMP_MAX_PAGES = 60;
export const FLASH_MS = 1600;
export const DEBATE_REFRESH_MS = 2000;
export const DEBATE_REFRESH_MAX_MS = 720_000;

export type ChatStatus = 'idle' | 'success' | 'error';
/** The load failure shown for a chat the user can no longer see (403, 404). */
export const CHAT_UNAVAILABLE = 'unavailable';

export interface ChatFacts {
  groupName: string | null;
  chatMode: string | null;
  debateStatus: string | null;
  isMasterChat: boolean;
  masterChatFolderId: string | null;
  isDm: boolean;
  isSharedChat: boolean;
  hasLeft: boolean;
}

export interface ChatState extends ChatFacts, BlockContent {
  group_id: string | null;
  loading: boolean;
  status: ChatStatus;
  message: string | null;
  /** The service's answer for this opening has arrived. */
  openChatFreshLoaded: boolean;

  attachments: Array<{ id?: unknown; [field: string]: unknown }>;
  serverPinnedMessages: ServerPin[];
  hasOlderMessages: boolean;
  oldestCursor: string | null;
  loadingOlder: boolean;
  jumpingToMessageId: string | null;
  flashMessageId: string | null;

  assistants: AssistantRecord[];
  filtered_assistants: AssistantRecord[];
  /** Recipients picked by mentions in the composer. */
  assistant_ids: string[];
  message_types: MessageType[];
  messageType: MessageType;
  webSearch: boolean;

  currentUserNickname: string | null;
  chatMembers: ChatMember[];
  typingMembers: string[];

  chatMutationLocked: boolean;
  attachAssistantsFrozen: boolean;
  assistantsActionFrozen: boolean;
  editingUserMessageId: string | null;
  selectionMode: boolean;
  selectedMessageIds: string[];
}

/** What the screens read of the open chat: its own state with the send engine's flags. */
export type ChatView = ChatState & SendFlags;

const NO_FACTS: ChatFacts = {
  groupName: null,
  chatMode: null,
  debateStatus: null,
  isMasterChat: false,
  masterChatFolderId: null,
  isDm: false,
  isSharedChat: false,
  hasLeft: false,
};

/** What an opening starts from; the user's own settings (nickname) are kept across chats. */
const EMPTY_CHAT: Omit<ChatState, 'currentUserNickname'> = {
  ...NO_FACTS,
  group_id: null,
  loading: false,
  status: 'idle',
  message: null,
  openChatFreshLoaded: false,
  messages: {},
  messageOrder: [],
  attachments: [],
  serverPinnedMessages: [],
  hasOlderMessages: false,
  oldestCursor: null,
  loadingOlder: false,
  jumpingToMessageId: null,
  flashMessageId: null,
  assistants: [],
  filtered_assistants: [],
  assistant_ids: [],
  message_types: [],
  messageType: 'text_to_text',
  webSearch: true,
  chatMembers: [],
  typingMembers: [],
  chatMutationLocked: false,
  attachAssistantsFrozen: false,
  assistantsActionFrozen: false,
  editingUserMessageId: null,
  selectionMode: false,
  selectedMessageIds: [],
};

/** A left chat as the recent-chat memory keeps it. */
interface RecentEntry extends ChatFacts, BlockContent {
  assistants: AssistantRecord[];
  attachments: ChatState['attachments'];
  serverPinnedMessages: ServerPin[];
  hasOlderMessages: boolean;
  oldestCursor: string | null;
}

export interface ChatDeps {
  groups: ChatGroupsModelApi;
  cache: ChatCache;
  getChatGroup: typeof chatsApi.getChatGroup;
  getChatGroupSince: typeof chatsApi.getChatGroupSince;
  getChatMembers: typeof chatsApi.getChatMembers;
  postTypingSignal?: typeof chatsApi.postTypingSignal;
  recent?: RecentChats<RecentEntry>;
  now?: () => number;
}

export interface InitChatOptions {
  force?: boolean;
  callback?: () => void;
}

function statusOf(assistant: AssistantRecord): string | undefined {
  return isObject(assistant.status) && typeof assistant.status.sys_name === 'string' ? assistant.status.sys_name : undefined;
}

/** An assistant record with its message types where the chat reads them. */
export function normaliseAssistant(assistant: AssistantRecord): AssistantRecord {
  const fromSettings = assistant.settings?.allowed_message_types;
  return Array.isArray(fromSettings) ? { ...assistant, allowed_message_types: fromSettings } : assistant;
}

/** The message types offered: the union of the valid types of the assistants that can answer. */
export function chatMessageTypes(assistants: readonly AssistantRecord[]): MessageType[] {
  const out: MessageType[] = [];
  for (const assistant of assistants) {
    const state = statusOf(assistant);
    if (assistant.deleted_at || state === 'deleted' || state === 'inactive') continue;
    for (const type of validMessageTypes(assistant.allowed_message_types ?? assistant.settings?.allowed_message_types)) {
      if (!out.includes(type)) out.push(type);
    }
  }
  return out;
}

const loadFailureText = (error: unknown): string => failureText(error, 'Error');

const nothing = (): null => null;

function factsOf(payload: ChatGroupPayload, held: ChatFacts): ChatFacts {
  const name = typeof payload.name === 'string' ? payload.name.trim() : '';
  const isMasterChat = payload.is_master_chat === true;
  const folderId = idText(payload.folder?.id) ?? idText(payload.folder?.uuid) ?? idText(payload.folder_id);
  const isDm = payload.is_dm === true;
  return {
    groupName: name || null,
    chatMode: typeof payload.mode === 'string' ? payload.mode : held.chatMode,
    debateStatus: typeof payload.debate_status === 'string' ? payload.debate_status : held.debateStatus,
    isMasterChat,
    masterChatFolderId: isMasterChat ? folderId : null,
    isDm,
    isSharedChat: !isDm && (payload.has_active_members === true || payload.is_member_chat === true || payload.has_folder_members === true),
    hasLeft: payload.has_left === true,
  };
}

export function createChatModel(deps: ChatDeps) {
  const now = deps.now ?? Date.now;
  const recent = deps.recent ?? new RecentChats<RecentEntry>(undefined, undefined, now);
  const store = createStore<ChatState>(() => ({ ...EMPTY_CHAT, currentUserNickname: null }));
  const openedListeners = new Set<(chatId: string) => void>();
  const get = () => store.getState();
  const set = (patch: Partial<ChatState>) => store.setState(patch);

  // The send engine's flags, read through the port it attaches, and the view composing both.
  let sender: SendPort = IDLE_SEND_PORT;
  let unfollowSender = () => {};
  const viewListeners = new Set<() => void>();
  let composed: { chat: ChatState; flags: SendFlags; view: ChatView } | null = null;
  function viewOf(): ChatView {
    const chat = get();
    const flags = sender.flags.getState();
    if (composed?.chat !== chat || composed.flags !== flags) composed = { chat, flags, view: { ...chat, ...flags } };
    return composed.view;
  }
  const view: ReadonlyStore<ChatView> = {
    getState: viewOf,
    getInitialState: viewOf,
    subscribe(listener) {
      let last = viewOf();
      const onChange = () => {
        const next = viewOf();
        if (next === last) return;
        const previous = last;
        last = next;
        listener(next, previous);
      };
      const unsubscribe = store.subscribe(onChange);
      viewListeners.add(onChange);
      return () => {
        unsubscribe();
        viewListeners.delete(onChange);
      };
    },
  };

  /** The cancellation of everything started for the open chat. */
  let opening = new AbortController();
  const typing = createTyping({ get, set, now, postTypingSignal: deps.postTypingSignal });
  let flashTimer: ReturnType<typeof setTimeout> | null = null;
  let debateTimer: ReturnType<typeof setInterval> | null = null;
  // The chat whose newest page was being read when the event stream opened without resuming:
  // messages sent between that read and the opening reach it through no event.
  let catchUpWhenLoaded: string | null = null;

  /** Whether a result started under `signal` for `chatId` may still be applied. */
  const current = (chatId: string, signal: AbortSignal) => !signal.aborted && get().group_id === chatId;

  function content(): BlockContent {
    const { messages, messageOrder } = get();
    return { messages, messageOrder };
  }

  function publishContent(next: BlockContent) {
    if (next.messages === get().messages && next.messageOrder === get().messageOrder) return;
    set({ ...next, attachments: collectAttachments(next) });
  }

  function rememberOpenChat() {
    const state = get();
    if (state.group_id === null || state.status !== 'success') return;
    const messages: Blocks = {};
    const messageOrder: string[] = [];
    for (const hash of state.messageOrder) {
      const block = state.messages[hash];
      // Blocks that only this device holds are never remembered: the send queue owns them.
      if (!block || isProvisionalBlock(block)) continue;
      messages[hash] = block;
      messageOrder.push(hash);
    }
    recent.put(state.group_id, {
      groupName: state.groupName,
      chatMode: state.chatMode,
      debateStatus: state.debateStatus,
      isMasterChat: state.isMasterChat,
      masterChatFolderId: state.masterChatFolderId,
      isDm: state.isDm,
      isSharedChat: state.isSharedChat,
      hasLeft: state.hasLeft,
      messages,
      messageOrder,
      assistants: state.assistants,
      attachments: state.attachments,
      serverPinnedMessages: state.serverPinnedMessages,
      hasOlderMessages: state.hasOlderMessages,
      oldestCursor: state.oldestCursor,
    });
  }

  function stopTimers() {
    typing.stop();
    if (flashTimer) clearTimeout(flashTimer);
    flashTimer = null;
    if (debateTimer) clearInterval(debateTimer);
    debateTimer = null;
  }

  /** Leaves the open chat: remembered when it was loaded, its work cancelled, the state emptied. */
  function leave() {
    rememberOpenChat();
    opening.abort();
    opening = new AbortController();
    stopTimers();
    catchUpWhenLoaded = null;
    store.setState({ ...EMPTY_CHAT, currentUserNickname: get().currentUserNickname }, true);
  }

  function applyAssistants(incoming: readonly AssistantRecord[]) {
    const held = get().assistants;
    const merged = [...held];
    for (const raw of incoming) {
      if (!isObject(raw) || idText(raw.id) === null) continue;
      const assistant = normaliseAssistant(raw);
      const index = merged.findIndex((a) => sameId(a.id, assistant.id));
      if (index < 0) merged.push(assistant);
      else merged[index] = normaliseAssistant({ ...merged[index]!, ...assistant });
    }
    setAssistants(merged);
  }

  function setAssistants(assistants: AssistantRecord[]) {
    const types = chatMessageTypes(assistants);
    const { messageType, assistant_ids } = get();
    set({
      assistants,
      filtered_assistants: assistants.filter((a) => statusOf(a) !== 'deleted'),
      assistant_ids: assistant_ids.filter((id) => assistants.some((a) => sameId(a.id, id))),
      message_types: types,
      messageType: types.length > 0 && !types.includes(messageType) ? types[0]! : messageType,
    });
  }

  function hydrate(payload: ChatGroupPayload) {
    set(factsOf(payload, get()));
    if (Array.isArray(payload.assistants)) applyAssistants(payload.assistants);
    if (Array.isArray(payload.messages)) publishContent(mergeMessages(content(), payload.messages, get().assistants));
    set({
      hasOlderMessages: payload.has_more === true,
      oldestCursor: idText(payload.oldest_message_id),
      serverPinnedMessages: Array.isArray(payload.pinned_messages) ? payload.pinned_messages : [],
    });
  }

  function anyAnswerPending(): boolean {
    return Object.values(get().messages).some((block) => block.answers.some(isPendingAnswer));
  }

  /** The newest question the service confirmed: where a resync continues from. */
  function newestHeldQuestionId(): string | null {
    const { messageOrder, messages } = get();
    for (let i = messageOrder.length - 1; i >= 0; i -= 1) {
      const block = messages[messageOrder[i]!];
      if (!block || isProvisionalBlock(block) || isPlaceholderQuestion(block.question)) continue;
      const id = idText(block.question.id);
      if (id !== null) return id;
    }
    return null;
  }

  /** The messages after the question `after`, or the newest page when there is none. Failures are ignored. */
  async function catchUp(id: string, signal: AbortSignal, after: string | null): Promise<void> {
    try {
      if (after === null) {
        const payload = await deps.getChatGroup(id, { limit: PAGE_SIZE }, { skipErrorToast: true, signal });
        if (current(id, signal)) hydrate(payload);
      } else {
        const messages = await deps.getChatGroupSince(id, after, { skipErrorToast: true, signal });
        if (current(id, signal)) model.handlerRequestMessages(messages);
      }
    } catch {
      // What is shown stays.
    }
  }

  function startDebateRefresh(chatId: string, signal: AbortSignal) {
    if (debateTimer) clearInterval(debateTimer);
    const startedAt = now();
    let settledRuns = 0;
    let running = false;
    debateTimer = setInterval(() => {
      if (!current(chatId, signal) || now() - startedAt >= DEBATE_REFRESH_MAX_MS) {
        if (debateTimer) clearInterval(debateTimer);
        debateTimer = null;
        return;
      }
      if (running) return;
      running = true;
      deps
        .getChatGroup(chatId, { limit: PAGE_SIZE }, { skipErrorToast: true, signal })
        .then((payload) => {
          if (!current(chatId, signal)) return;
          hydrate(payload);
          const finished = get().debateStatus === 'complete' || get().debateStatus === 'failed';
          settledRuns = finished && !anyAnswerPending() ? settledRuns + 1 : 0;
          if (settledRuns >= 2 && debateTimer) {
            clearInterval(debateTimer);
            debateTimer = null;
          }
        })
        .catch(() => undefined)
        .finally(() => (running = false));
    }, DEBATE_REFRESH_MS);
  }

  const model = {
    store,
    /** The chat's state with the send engine's flags; what the screens read (`useChat`). */
    view,

    /** The send engine of this chat attaches here; the chat reads its flags and asks it to stop. */
    attachSender(port: SendPort): void {
      unfollowSender();
      sender = port;
      unfollowSender = port.flags.subscribe(() => {
        for (const listener of viewListeners) listener();
      });
      for (const listener of viewListeners) listener();
    },

    /**
     * Opens a chat: at once from the recent-chat memory (younger than five minutes) or the
     * snapshot, then from the service's newest page.
     */
    async initChat(chatId: Id | null | undefined, options: InitChatOptions = {}): Promise<void> {
      const id = idText(chatId);
      if (id === null) return;
      if (get().group_id === id && get().status === 'success' && !options.force) return;

      leave();
      const signal = opening.signal;
      set({ loading: true, group_id: id, status: 'idle' });

      let shown = false;
      const remembered = options.force ? null : recent.get(id);
      if (remembered) {
        set({ ...remembered, status: 'success', loading: false });
        setAssistants(remembered.assistants);
        shown = true;
      }

      const network = deps.getChatGroup(id, { limit: PAGE_SIZE }, { skipErrorToast: true, signal });
      // A snapshot read after the fresh page arrived would only bring back older content.
      let freshArrived = false;
      network.then(
        () => (freshArrived = true),
        () => undefined,
      );
      if (!shown) {
        // A slow or stuck cache read must not hold back the fresh page.
        const snapshot = await Promise.race([deps.cache.readChat(id), network.then(nothing, nothing)]);
        if (snapshot && !freshArrived && current(id, signal)) {
          hydrate(snapshot);
          shown = true;
        }
      }

      let payload: ChatGroupPayload;
      try {
        payload = await network;
      } catch (error) {
        if (isRequestCancelled(error) || !current(id, signal)) return;
        const status = failureOf(error).status;
        if (status === 403 || status === 404) {
          void deps.cache.deleteChat(id);
          recent.delete(id);
          deps.groups.removeGroupById(id);
          set({ hasLeft: true, loading: false, ...(shown ? {} : { status: 'error' as const, message: CHAT_UNAVAILABLE }) });
          return;
        }
        set({ loading: false, ...(shown ? {} : { status: 'error' as const, message: loadFailureText(error) }) });
        return;
      }
      if (!current(id, signal)) return;
      hydrate(payload);
      set({ status: 'success', loading: false, message: null, openChatFreshLoaded: true });
      if (catchUpWhenLoaded === id) {
        catchUpWhenLoaded = null;
        void catchUp(id, signal, newestQuestionId(payload.messages));
      }
      if (get().chatMode === 'debate') startDebateRefresh(id, signal);
      if (get().isSharedChat) void model.loadChatMembers();
      void deps.cache.writeChat(id, payload);
      options.callback?.();
      for (const listener of openedListeners) listener(id);
    },

    /** Leaves the chat screen: the chat is remembered, its requests cancelled, the store emptied. */
    clearChat(): void {
      leave();
    },

    /** Cancels the open chat's requests and stream without leaving it. */
    abortChat(): void {
      opening.abort();
      opening = new AbortController();
      stopTimers();
      sender.abort();
      set({ loading: false, loadingOlder: false, jumpingToMessageId: null });
    },

    clearIfCurrentGroup(chatId: Id): void {
      if (sameId(get().group_id, chatId)) leave();
    },

    /** Runs after every fresh load of a chat (the send queue shows and sends its messages). */
    subscribeChatOpened(listener: (chatId: string) => void): () => void {
      openedListeners.add(listener);
      return () => openedListeners.delete(listener);
    },

    hydrateFromGroupPayload(payload: ChatGroupPayload): void {
      hydrate(payload);
    },

    /** Merges incoming user messages and answers (pages, resyncs, stream and global events). */
    handlerRequestMessages(messages: readonly MessageRecord[]): void {
      publishContent(mergeMessages(content(), messages, get().assistants));
    },

    handlerRequestAssistants(assistants: readonly AssistantRecord[]): void {
      applyAssistants(assistants);
    },

    messagesArray(): Block[] {
      return visibleBlocks(content());
    },

    isMessageLoaded(messageId: Id): boolean {
      return findMessage(content(), messageId) !== null || get().messages[String(messageId)] !== undefined;
    },

    /** Loads the page before the oldest held one; yields whether a page was merged. */
    async loadOlderMessages(): Promise<boolean> {
      const { hasOlderMessages, oldestCursor, group_id: id, loadingOlder } = get();
      if (!hasOlderMessages || oldestCursor === null || id === null || loadingOlder) return false;
      const signal = opening.signal;
      set({ loadingOlder: true });
      try {
        const payload = await deps.getChatGroup(id, { limit: PAGE_SIZE, before: oldestCursor }, { skipErrorToast: true, signal });
        if (!current(id, signal)) return false;
        publishContent(mergeMessages(content(), payload.messages ?? [], get().assistants));
        set({ hasOlderMessages: payload.has_more === true, oldestCursor: idText(payload.oldest_message_id) });
        return true;
      } catch {
        return false;
      } finally {
        if (current(id, signal)) set({ loadingOlder: false });
      }
    },

    /** Loads older pages until the message is held (at most 60 pages); yields whether it was found. */
    async jumpToMessage(messageId: Id): Promise<boolean> {
      if (model.isMessageLoaded(messageId)) return true;
      const id = get().group_id;
      set({ jumpingToMessageId: String(messageId) });
      try {
        for (let pages = 0; pages < JUMP_MAX_PAGES && get().hasOlderMessages && get().group_id === id; pages += 1) {
          if (!(await model.loadOlderMessages())) break;
          if (model.isMessageLoaded(messageId)) return true;
        }
        return model.isMessageLoaded(messageId);
      } finally {
        if (get().group_id === id) set({ jumpingToMessageId: null });
      }
    },

    /**
     * Brings the open chat up to date: the messages after the newest held question, or the newest
     * page when none is held. Failures are ignored.
     */
    async refreshOpenChat(): Promise<void> {
      const { group_id: id, status } = get();
      if (id === null || status !== 'success') return;
      await catchUp(id, opening.signal, newestHeldQuestionId());
    },

    /**
     * The event stream opened without resuming from an event id: whatever was read before it may
     * have missed messages. A chat still loading catches up after its page, from that page's
     * newest question (live messages merged meanwhile are newer than the gap).
     */
    catchUpAfterStreamOpened(): Promise<void> {
      const { group_id: id, loading } = get();
      if (id === null) return Promise.resolve();
      if (loading) {
        catchUpWhenLoaded = id;
        return Promise.resolve();
      }
      return model.resyncOnForeground();
    },

    /** Back from the background: resync unless an answer is still being produced. */
    resyncOnForeground(): Promise<void> {
      const { streamFrozen, pendingStreamHash } = sender.flags.getState();
      if (streamFrozen || pendingStreamHash !== null || anyAnswerPending()) return Promise.resolve();
      return model.refreshOpenChat();
    },

    async loadChatMembers(): Promise<void> {
      const id = get().group_id;
      if (id === null) return;
      const signal = opening.signal;
      try {
        const members = await deps.getChatMembers(id, { signal });
        if (!current(id, signal)) return;
        set({
          chatMembers: members.filter(
            (m) => idText(m.user_id) !== null && typeof m.username === 'string' && m.username !== '' && (m.status === 'active' || m.status === 'pending'),
          ),
        });
      } catch {
        // The member list is optional decoration of a shared chat.
      }
    },

    // ---- pins, flash, selection ----------------------------------------------------------------

    pinLimit: PIN_LIMIT,

    pinnedThreadMessages(): PinnedEntry[] {
      return pinnedMessages(content(), get().serverPinnedMessages);
    },

    canPinMore(): boolean {
      return model.pinnedThreadMessages().length < PIN_LIMIT;
    },

    /** Highlights one message for a moment; a new flash replaces the previous one. */
    flashMessage(messageId: Id): void {
      if (flashTimer) clearTimeout(flashTimer);
      set({ flashMessageId: String(messageId) });
      flashTimer = setTimeout(() => {
        flashTimer = null;
        set({ flashMessageId: null });
      }, FLASH_MS);
    },

    ...selectionMethods({ get, set }),

    // ---- composer settings -------------------------------------------------------------------------

    /** After a send: the recipients picked for it are forgotten. */
    resetComposerChoices(): void {
      set({ assistant_ids: [] });
    },

    setMessageType(type: MessageType): boolean {
      const types = get().message_types;
      if (types.length > 0 && !types.includes(type)) return false;
      set({ messageType: type });
      return true;
    },

    toggleWebSearch(): void {
      set({ webSearch: !get().webSearch });
    },

    setCurrentUserNickname(nickname: string | null): void {
      set({ currentUserNickname: nickname && nickname.trim() ? nickname.trim() : null });
    },

    // ---- people ------------------------------------------------------------------------------------

    ...typing.methods,

    /** A read receipt: the reader joins `seen_by` of every message the user wrote in the open chat. */
    handleMessageSeen(chatId: Id, reader: { nickname?: string; [field: string]: unknown }): void {
      if (!sameId(get().group_id, chatId) || !isObject(reader)) return;
      const nickname = typeof reader.nickname === 'string' ? reader.nickname : null;
      const own = get().currentUserNickname;
      const messages = { ...get().messages };
      let changed = false;
      for (const [hash, block] of Object.entries(messages)) {
        const q = block.question;
        if (isPlaceholderQuestion(q) || q.role === 'assistant' || q.fork_context || q.system_event) continue;
        if (q.sender_nickname && q.sender_nickname !== own) continue;
        const seen = Array.isArray(q.seen_by) ? q.seen_by : [];
        if (nickname !== null && seen.some((r) => r?.nickname === nickname)) continue;
        messages[hash] = { ...block, question: { ...q, seen_by: [...seen, reader] } };
        changed = true;
      }
      if (changed) set({ messages });
    },

    /** A message of another person from the global stream; ignored when its block is held. */
    appendIncomingHumanMessage(event: {
      chat_id?: Id;
      message_hash?: string;
      user_message_uuid?: Id;
      message_id?: Id;
      message?: string;
      sender_nickname?: string;
      created_at?: string;
      message_type_id?: number;
      forwarded_from?: unknown;
    }): boolean {
      const hash = typeof event.message_hash === 'string' ? event.message_hash : '';
      const id = get().group_id;
      if (hash === '' || id === null || get().messages[hash]) return false;
      const question: MessageRecord = {
        id: event.user_message_uuid ?? event.message_id ?? hash,
        role: 'user',
        message_hash: hash,
        message: event.message ?? '',
        sender_nickname: event.sender_nickname ?? null,
        created_at: event.created_at ?? new Date(now()).toISOString(),
        message_type_id: event.message_type_id ?? 1,
        forwarded_from: event.forwarded_from,
      };
      model.upsertLocalBlock({ message_hash: hash, question, answers: [] });
      deps.groups.bumpGroupUpdatedAtIfNewer(id, question.created_at);
      return true;
    },

    // ---- events that change held messages ------------------------------------------------------

    applyEditedUserMessage(event: { chat_id?: Id; message_hash?: string; message_id?: Id; message?: string; edited_at?: string }): void {
      if (event.chat_id !== undefined && !sameId(get().group_id, event.chat_id)) return;
      const block = (event.message_hash && get().messages[event.message_hash]) || findMessage(content(), event.message_id)?.block;
      if (!block) return;
      model.updateBlock(block.message_hash, (b) => ({
        ...b,
        question: { ...b.question, message: event.message ?? '', edited_at: event.edited_at ?? new Date(now()).toISOString() },
      }));
    },

    applyReactionChange(event: { chat_id?: Id; target_type?: string; message_id?: Id; reactions?: Reaction[] }): void {
      if (event.chat_id !== undefined && !sameId(get().group_id, event.chat_id)) return;
      const own = get().currentUserNickname;
      const reactions = (Array.isArray(event.reactions) ? event.reactions : []).map((r) => ({
        ...r,
        reacted_by_me: own !== null && Array.isArray(r.nicknames) && r.nicknames.includes(own),
      }));
      patchRecord(event.target_type === 'assistant' ? 'assistant' : 'user', event.message_id, { reactions });
    },

    applyPinChange(event: { chat_id?: Id; target_type?: string; message_id?: Id; pinned?: unknown }): void {
      if (event.chat_id !== undefined && !sameId(get().group_id, event.chat_id)) return;
      const pinned = typeof event.pinned === 'string' && event.pinned !== '' ? event.pinned : null;
      patchRecord(event.target_type === 'assistant' ? 'assistant' : 'user', event.message_id, { pinned });
    },

    applyGroupRenameIfCurrent(chatId: Id, name: unknown): void {
      if (!sameId(get().group_id, chatId)) return;
      const trimmed = typeof name === 'string' ? name.trim() : '';
      set({ groupName: trimmed || null });
    },

    syncAssistantsFromGroupUpdate(chatId: Id, assistants: readonly AssistantRecord[]): void {
      if (sameId(get().group_id, chatId)) applyAssistants(assistants);
    },

    /** An assistant edited elsewhere: the open chat's copy takes its new face and settings, keeps its state. */
    mergeAssistantFromCatalogUpdate(update: AssistantRecord): void {
      const index = get().assistants.findIndex((a) => sameId(a.id, update.id));
      if (index < 0) return;
      const held = get().assistants[index]!;
      const next: AssistantRecord = { ...held };
      if (typeof update.name === 'string') {
        next.name = update.name;
        next.sys_name = mentionHandle({ name: update.name });
      }
      for (const key of ['profile_image', 'image', 'settings', 'allowed_message_types', 'is_model_active'] as const) {
        if (update[key] !== undefined) (next as Record<string, unknown>)[key] = update[key];
      }
      if (update.allowed_message_types === undefined && Array.isArray(update.settings?.allowed_message_types)) {
        next.allowed_message_types = update.settings.allowed_message_types;
      }
      setAssistants(get().assistants.map((a, i) => (i === index ? next : a)));
    },

    // ---- blocks that only this device holds --------------------------------------------------------

    /** Adds a block (or replaces the one with its hash), placed by time. */
    upsertLocalBlock(block: Block): void {
      if (get().messages[block.message_hash]) {
        publishContent({ messages: { ...get().messages, [block.message_hash]: block }, messageOrder: get().messageOrder });
      } else {
        publishContent(addBlock(content(), block));
      }
    },

    updateBlock(hash: string, change: (block: Block) => Block): void {
      const block = get().messages[hash];
      if (!block) return;
      const next = change(block);
      if (next !== block) publishContent({ messages: { ...get().messages, [hash]: next }, messageOrder: get().messageOrder });
    },

    removeBlock(hash: string): void {
      if (!get().messages[hash]) return;
      const messages = { ...get().messages };
      delete messages[hash];
      publishContent({ messages, messageOrder: get().messageOrder.filter((h) => h !== hash) });
    },

    /** Forgets everything (sign-out): the open chat and the recent-chat memory. */
    reset(): void {
      opening.abort();
      opening = new AbortController();
      stopTimers();
      recent.clear();
      store.setState({ ...EMPTY_CHAT, currentUserNickname: null }, true);
    },
  };

  function patchRecord(kind: 'user' | 'assistant', messageId: Id | undefined, patch: Partial<MessageRecord>) {
    const found = findMessage(content(), messageId);
    if (!found) return;
    const { block, record } = found;
    if (kind === 'user' ? record !== block.question : record === block.question) return;
    model.updateBlock(block.message_hash, (b) =>
      record === b.question
        ? { ...b, question: { ...b.question, ...patch } }
        : { ...b, answers: b.answers.map((a) => (a === record ? { ...a, ...patch } : a)) },
    );
  }

  deps.groups.subscribeChatDeleted((chatId) => model.clearIfCurrentGroup(chatId));
  return model;
}

export type ChatModelApi = ReturnType<typeof createChatModel>;

export const ChatModel: ChatModelApi = createChatModel({
  groups: ChatGroupsModel,
  cache: chatCache,
  getChatGroup: chatsApi.getChatGroup,
  getChatGroupSince: chatsApi.getChatGroupSince,
  getChatMembers: chatsApi.getChatMembers,
  postTypingSignal: chatsApi.postTypingSignal,
});
onUserDataCleared(() => ChatModel.reset());
// An assistant changed anywhere shows its new face in the open chat.
UserAssistantsModel.subscribeAssistantCatalog((event) => {
  if (event.kind === 'upsert') ChatModel.mergeAssistantFromCatalogUpdate(event.assistant);
});

export function useChat<T>(selector: (state: ChatView) => T, model: ChatModelApi = ChatModel): T {
  return useStore(model.view as StoreApi<ChatView>, selector);
}
