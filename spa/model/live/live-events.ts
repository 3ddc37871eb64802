/**
 * The handlers of the global events that the chat, notification and presence stores own, entered
 * into the event registry. Events of features not built yet (wiki, task boards, calls) have no
 * handler here; the registry logs and drops them until those features register their own.
 */
import { idText, isObject, sameId, type ChatGroup, type ChatGroupPayload, type Id } from '@/api/chat-records';
import type { GlobalEvent, GlobalEventRegistry } from './global-events';
import type { PageNotice } from '@/host/desktop-notifications';
import type { TargetFields } from '@/model/notifications/notification-target';
import { isPendingAnswer } from '@/model/chat/chat-blocks';
import type { ChatModelApi } from '@/model/chat/chat';
import type { ChatGroupsModelApi } from '@/model/chat-list/groups';
import type { NotificationsModelApi } from '@/model/notifications/notifications';
import type { NotificationPreferencesModelApi } from '@/model/notifications/notification-preferences';
import type { PresenceModelApi } from '@/model/contacts/presence';
import type { ContactsCache } from '@/model/contacts/contacts-cache';

/** How long after a message in an open chat with assistants its answers are fetched, and again while they run. */
export const ASSISTANT_RESYNC_MS = 1500;
/** Answers still running after this long are left to the next foreground resync. */
export const ASSISTANT_RESYNC_MAX_MS = 120_000;
export const NOTIFICATION_BODY_MAX = 140;

export interface LiveEventDeps {
  chat: ChatModelApi;
  groups: ChatGroupsModelApi;
  notifications: NotificationsModelApi;
  preferences: NotificationPreferencesModelApi;
  presence: PresenceModelApi;
  contacts: Pick<ContactsCache, 'invalidateContactsCache'>;
  getChatGroup: (id: Id) => Promise<ChatGroupPayload>;
  announceAssistantRemoved: (id: Id) => void;
  notifyIncomingMessage: (message: IncomingMessage) => void;
  ownNickname: () => string | null;
  /** The chat list's previews learn each announced message. */
  previews?: { offerMessage(chatId: Id, message: { text: unknown; author: unknown; at: unknown }): void };
  /** The default title and body of a message notification, in the user's language. */
  texts: () => { title: string; body: string };
  now?: () => number;
}

const trimmed = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

/** The notification body: at most 140 characters, else 139 and "…". */
export function notificationBody(text: string): string {
  const chars = Array.from(text);
  return chars.length > NOTIFICATION_BODY_MAX ? `${chars.slice(0, NOTIFICATION_BODY_MAX - 1).join('')}…` : text;
}

/** The message notification raised for a "chat_message_received" event. */
/** A message's notification and where a click on it leads. */
export interface IncomingMessage extends PageNotice {
  target: TargetFields;
}

export function messageNotification(event: GlobalEvent, defaults: { title: string; body: string }): IncomingMessage {
  const chat = idText(event.chat_uuid) ?? idText(event.chat_id) ?? '';
  return {
    title: trimmed(event.sender_nickname) || defaults.title,
    body: notificationBody(trimmed(event.message) || defaults.body),
    tag: `chat-${chat}`,
    target: { type: 'new_dm_message', chat_uuid: chat },
  };
}

export function registerLiveEventHandlers(registry: GlobalEventRegistry, deps: LiveEventDeps): () => void {
  const { chat, groups } = deps;
  const now = deps.now ?? Date.now;
  const isOpenChat = (event: GlobalEvent) => {
    const open = chat.store.getState().group_id;
    return open !== null && (sameId(open, event.chat_id) || sameId(open, event.chat_uuid));
  };
  const openChatRef = (event: GlobalEvent) => ({ ...event, chat_id: (event.chat_id ?? event.chat_uuid) as Id | undefined });

  // Other members' assistant answers are not announced: after their question arrives in the open
  // chat, fetch what follows it, and again while any of its answers is still being written.
  let answerResync: { chatId: string; hash: string; since: number; timer: ReturnType<typeof setTimeout> } | null = null;
  const cancelAnswerResync = () => {
    if (answerResync) clearTimeout(answerResync.timer);
    answerResync = null;
  };
  const scheduleAnswerResync = (chatId: string, hash: string, since: number) => {
    cancelAnswerResync();
    const timer = setTimeout(async () => {
      const state = chat.view.getState();
      if (state.group_id !== chatId) return cancelAnswerResync();
      // The user's own send owns the chat's stream meanwhile; try again after it.
      if (!state.streamFrozen && state.pendingStreamHash === null) await chat.refreshOpenChat();
      const block = chat.store.getState().messages[hash];
      const running = !block || block.answers.length === 0 || block.answers.some(isPendingAnswer);
      if (answerResync?.timer === timer && running && now() - since < ASSISTANT_RESYNC_MAX_MS) scheduleAnswerResync(chatId, hash, since);
      else if (answerResync?.timer === timer) answerResync = null;
    }, ASSISTANT_RESYNC_MS);
    answerResync = { chatId, hash, since, timer };
  };

  const handlers: Record<string, (event: GlobalEvent) => void | Promise<unknown>> = {
    chat_message_received(event) {
      const chatId = idText(event.chat_id);
      if (chatId === null || typeof event.created_at !== 'string') return;
      groups.bumpGroupUpdatedAtIfNewer(chatId, event.created_at);
      deps.previews?.offerMessage(chatId, { text: event.message, author: event.sender_nickname, at: event.created_at });
      const hash = typeof event.message_hash === 'string' ? event.message_hash : '';
      if (isOpenChat(event) && hash !== '') {
        chat.appendIncomingHumanMessage({ ...event, chat_id: chatId } as Parameters<ChatModelApi['appendIncomingHumanMessage']>[0]);
        const state = chat.store.getState();
        if (state.filtered_assistants.length > 0 && state.group_id !== null) scheduleAnswerResync(state.group_id, hash, now());
      }
      const own = deps.ownNickname();
      if (own !== null && trimmed(event.sender_nickname) === own.trim()) return;
      if (deps.preferences.isMuted('messages')) return;
      deps.notifyIncomingMessage(messageNotification(event, deps.texts()));
    },

    chat_message_edited(event) {
      chat.applyEditedUserMessage(openChatRef(event) as Parameters<ChatModelApi['applyEditedUserMessage']>[0]);
    },
    chat_reaction_changed(event) {
      chat.applyReactionChange(openChatRef(event) as Parameters<ChatModelApi['applyReactionChange']>[0]);
    },
    chat_message_pin_changed(event) {
      chat.applyPinChange(openChatRef(event) as Parameters<ChatModelApi['applyPinChange']>[0]);
    },

    chat_unread_changed(event) {
      const chatId = idText(event.chat_id);
      if (chatId === null) return;
      const folderId = typeof event.folder_id === 'string' && event.folder_id !== '' ? event.folder_id : idText(event.folder_id);
      const folderCount = typeof event.folder_unread_count === 'number' ? event.folder_unread_count : null;
      groups.handleUnreadChanged({
        chat_id: chatId,
        unread_count: typeof event.unread_count === 'number' ? event.unread_count : 0,
        ...(folderId !== null && folderCount !== null ? { folder_id: folderId, folder_unread_count: folderCount } : {}),
      });
    },

    typing(event) {
      if (event.chat_uuid !== undefined) chat.handleTypingEvent(event.nickname, event.chat_uuid as Id);
    },
    message_seen(event) {
      if (event.chat_id !== undefined && isObject(event.reader)) chat.handleMessageSeen(event.chat_id as Id, event.reader);
    },

    // A chat already listed is updated in place, never listed twice.
    async chat_added(event) {
      const id = idText(event.chat_uuid);
      if (id === null) return;
      const payload = await deps.getChatGroup(id);
      const folder = isObject(payload.folder) && idText(payload.folder.id) !== null ? { ...payload.folder, id: idText(payload.folder.id)! } : null;
      const facts = {
        name: typeof payload.name === 'string' ? payload.name : '',
        folder,
        is_master_chat: payload.is_master_chat === true,
        is_member_chat: payload.is_member_chat === true,
        has_active_members: payload.has_active_members === true,
      };
      if (groups.getChat(id)) {
        groups.applyGroupUpdate({ id, ...facts });
        return;
      }
      const at = new Date(now()).toISOString();
      const entry: ChatGroup = { id, uuid: id, ...facts, pinned: null, share: { shared: false }, created_at: at, updated_at: at };
      groups.pushGroupFromCreate(entry);
    },
    chat_deleted(event) {
      const id = idText(event.chat_uuid);
      if (id !== null) groups.removeGroupById(id);
    },
    assistant_deleted(event) {
      const id = idText(event.assistant_uuid);
      if (id !== null) deps.announceAssistantRemoved(id);
    },

    notification(event) {
      if (isObject(event.data)) deps.notifications.handleIncomingNotification(event.data);
    },
    notification_read(event) {
      deps.notifications.applyReadFromRemote(event.id);
    },
    notification_read_all() {
      deps.notifications.applyAllReadFromRemote();
    },
    presence_changed(event) {
      deps.presence.apply(event);
    },
    contact_changed() {
      deps.contacts.invalidateContactsCache();
    },
  };

  const removals = Object.entries(handlers).map(([type, handler]) => registry.register(type, handler));
  return () => {
    cancelAnswerResync();
    for (const remove of removals) remove();
  };
}
