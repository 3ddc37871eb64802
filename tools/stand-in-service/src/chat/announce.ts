/**
 * Turns what people do into global events for the others: a message, typing, a read mark, a chat
 * added or deleted, a removed assistant, a presence change, a notification. Answers of assistants
 * are not announced: like the service, a member of a shared chat learns of them by reloading.
 */
import type { User } from '../store.ts';
import type { ChatStore } from './chats.ts';
import type { EventLog } from './events.ts';
import type { Assistant, Block, Chat } from './model.ts';
import { peopleOf } from './model.ts';
import type { Notification, People } from './people.ts';
import type { Presenter } from './present.ts';

const iso = (ms: number | null) => (ms === null ? null : new Date(ms).toISOString());

export function notificationRecord(n: Notification) {
  return { id: n.id, type: n.type, is_read: n.isRead, created_at: iso(n.createdAt), data: n.data };
}

export class Announcer {
  constructor(
    private readonly chats: ChatStore,
    private readonly people: People,
    private readonly events: EventLog,
    private readonly present: Presenter,
    private readonly users: Map<number, User>,
  ) {}

  private fullName(userId: number): string {
    const user = this.users.get(userId);
    return user ? `${user.firstName} ${user.lastName}`.trim() : 'Someone';
  }

  notify(userId: number, type: string, data: Record<string, unknown>): Notification | null {
    const notification = this.people.notify(userId, type, data, this.chats.now());
    if (notification) this.events.publish(userId, { type: 'notification', data: notificationRecord(notification) });
    return notification;
  }

  unread(chat: Chat, userId: number): void {
    const folder = this.chats.folders.get(chat.folderOf.get(userId) ?? '');
    this.events.publish(userId, {
      type: 'chat_unread_changed',
      chat_id: chat.id,
      unread_count: this.chats.unreadCount(chat, userId),
      folder_id: folder?.id ?? null,
      folder_unread_count: folder ? this.chats.folderUnread(folder) : null,
    });
  }

  /** A person's message reaches the others of the chat: the message, their unread count, a notification. */
  message(chat: Chat, block: Block): void {
    const q = block.question;
    const sender = this.users.get(q.authorId);
    for (const userId of peopleOf(chat)) {
      if (userId === q.authorId) continue;
      this.events.publish(userId, {
        type: 'chat_message_received',
        chat_id: chat.id,
        chat_uuid: chat.id,
        created_at: iso(q.createdAt),
        message_hash: q.hash,
        sender_nickname: sender?.nickname ?? null,
        message: q.text,
        user_message_uuid: q.id,
        message_id: q.id,
        message_type_id: 1,
        forwarded_from: null,
      });
      this.unread(chat, userId);
      const folder = this.chats.folders.get(chat.folderOf.get(userId) ?? '');
      const nickname = this.users.get(userId)?.nickname;
      const mentioned = nickname !== undefined && new RegExp(`(^|\\s)@${nickname.replace(/[.]/g, '\\.')}(?![A-Za-z0-9_])`, 'i').test(q.text);
      const type = chat.isDm ? 'new_dm_message' : mentioned ? 'mention_in_chat' : folder ? 'new_message_in_folder_chat' : 'new_message_in_shared_chat';
      this.notify(userId, type, {
        from_user: this.fullName(q.authorId),
        from_user_id: q.authorId,
        chat_uuid: chat.id,
        chat_name: this.present.chatName(chat, userId),
        ...(folder ? { folder_uuid: folder.id, folder_name: folder.name } : {}),
      });
    }
  }

  typing(chat: Chat, user: User): void {
    for (const userId of peopleOf(chat)) {
      if (userId !== user.id) this.events.publish(userId, { type: 'typing', chat_uuid: chat.id, chat_id: chat.id, nickname: user.nickname });
    }
  }

  seen(chat: Chat, reader: User): void {
    for (const userId of peopleOf(chat)) {
      if (userId === reader.id) this.unread(chat, userId);
      else this.events.publish(userId, { type: 'message_seen', chat_id: chat.id, chat_uuid: chat.id, reader: { user_id: reader.id, nickname: reader.nickname } });
    }
  }

  chatAdded(chat: Chat, userIds: number[]): void {
    for (const userId of userIds) this.events.publish(userId, { type: 'chat_added', chat_uuid: chat.id, chat: this.present.listItem(chat, userId) });
  }

  chatDeleted(chat: Chat, userIds: number[]): void {
    for (const userId of userIds) this.events.publish(userId, { type: 'chat_deleted', chat_uuid: chat.id });
  }

  assistantDeleted(assistant: Assistant): void {
    this.events.publish(assistant.ownerId, { type: 'assistant_deleted', assistant_uuid: assistant.id });
  }

  /** The people who see a person's presence: those sharing a chat with them, and their contacts. */
  watchersOf(userId: number): number[] {
    const watchers = new Set<number>();
    for (const chat of this.chats.chatsOf(userId)) for (const id of peopleOf(chat)) watchers.add(id);
    for (const [id, entry] of this.people.contactsOf(userId)) if (!entry.removed) watchers.add(id);
    watchers.delete(userId);
    return [...watchers];
  }

  presenceRecord(userId: number, viewerId: number) {
    const p = this.people.presenceOf(userId);
    const lastSeenShown =
      p.lastSeenVisibility === 'everyone' || (p.lastSeenVisibility === 'contacts' && this.people.isContact(userId, viewerId));
    return {
      user_id: userId,
      status: this.people.shownStatus(userId),
      last_seen_at: lastSeenShown && p.manual !== 'invisible' ? iso(p.lastSeenAt) : null,
      custom_emoji: p.customEmoji,
      custom_text: p.customText,
      in_call: p.inCall,
    };
  }

  presence(userId: number): void {
    for (const viewer of this.watchersOf(userId)) this.events.publish(viewer, { type: 'presence_changed', ...this.presenceRecord(userId, viewer) });
  }

  contactChanged(userIds: number[]): void {
    for (const userId of userIds) this.events.publish(userId, { type: 'contact_changed' });
  }
}
