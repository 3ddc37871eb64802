/** The records as the service writes them: snake-case fields, ISO times, seen from one user. */
import type { User } from '../store.ts';
import type { ChatStore } from './chats.ts';
import type { Answer, Assistant, AssistantFolder, Chat, Folder, StoredFile, UserMessage } from './model.ts';
import { peopleOf } from './model.ts';

const iso = (ms: number | null | undefined) => (ms === null || ms === undefined ? null : new Date(ms).toISOString());

export class Presenter {
  constructor(
    private readonly chats: ChatStore,
    private readonly users: Map<number, User>,
  ) {}

  private fullName(user: User | undefined): string {
    return user ? `${user.firstName} ${user.lastName}`.trim() : 'Former member';
  }

  /** Direct chats carry no name of their own: each side sees the other person. */
  chatName(chat: Chat, viewerId: number): string {
    if (!chat.isDm) return chat.name;
    const other = peopleOf(chat).find((id) => id !== viewerId);
    return this.fullName(this.users.get(other ?? -1));
  }

  file(file: StoredFile, apiOrigin: string) {
    return {
      id: file.id,
      file_name: file.name,
      file_original_name: file.name,
      file_mime_type: file.type,
      file_size: file.bytes.byteLength,
      url: `${apiOrigin}/app/api/v1/user/file/${file.id}/download`,
      status: { sys_name: 'success' },
      created_at: iso(file.createdAt),
    };
  }

  userAssistant(a: Assistant) {
    return {
      id: a.id,
      name: a.name,
      prompt: a.prompt,
      prompt_file: a.promptFile,
      neural_network_id: a.networkId,
      settings: a.settings,
      image: a.image,
      folder_id: a.folderId,
      profile_image: a.profileImage,
      is_model_active: a.isModelActive,
      status: { sys_name: a.deletedAt === null ? 'active' : 'deleted' },
      deleted_at: iso(a.deletedAt),
      created_at: iso(a.createdAt),
    };
  }

  chatAssistants(chat: Chat) {
    return chat.assistants.flatMap(({ id, state }) => {
      const a = this.chats.assistants.get(id);
      if (!a) return [];
      return [
        {
          ...this.userAssistant(a),
          allowed_message_types: a.settings.allowed_message_types,
          status: { sys_name: a.deletedAt !== null ? 'deleted' : state },
        },
      ];
    });
  }

  folder(folder: Folder) {
    return {
      id: folder.id,
      name: folder.name,
      color: folder.color,
      sort_order: folder.sortOrder,
      unread_count: this.chats.folderUnread(folder),
      owner_id: folder.ownerId,
      is_shared: false,
      master_chat_id: null,
    };
  }

  assistantFolder(folder: AssistantFolder) {
    return { id: folder.id, name: folder.name, color: folder.color, sort_order: folder.sortOrder };
  }

  private folderOf(chat: Chat, viewerId: number) {
    const folder = this.chats.folders.get(chat.folderOf.get(viewerId) ?? '');
    return folder ? this.folder(folder) : null;
  }

  /** A chat as the chat list shows it. */
  listItem(chat: Chat, viewerId: number) {
    return {
      id: chat.id,
      uuid: chat.id,
      name: this.chatName(chat, viewerId),
      created_at: iso(chat.createdAt),
      updated_at: iso(chat.updatedAt),
      pinned: iso(chat.pinnedAt.get(viewerId)),
      folder: this.folderOf(chat, viewerId),
      unread_count: this.chats.unreadCount(chat, viewerId),
      is_master_chat: false,
      is_dm: chat.isDm,
      is_member_chat: chat.ownerId !== viewerId,
      has_active_members: chat.memberIds.length > 0,
      is_read_only: chat.readOnly,
      delete_at: iso(chat.deleteAt),
      share: { shared: false, share_id: null, share_url: null },
      child_chats: [],
      assistants: this.chatAssistants(chat),
    };
  }

  message(m: UserMessage | Answer, apiOrigin: string) {
    return 'authorId' in m ? this.question(m, apiOrigin) : this.answer(m);
  }

  question(m: UserMessage, apiOrigin: string) {
    const author = this.users.get(m.authorId);
    return {
      role: 'user' as const,
      id: m.id,
      uuid: m.id,
      message_hash: m.hash,
      message: m.text,
      created_at: iso(m.createdAt),
      edited_at: null,
      deleted_at: null,
      content_deleted_at: null,
      pinned: null,
      reactions: [],
      kanban_tasks: [],
      files: m.fileIds.flatMap((id) => {
        const file = this.chats.files.get(id);
        return file ? [this.file(file, apiOrigin)] : [];
      }),
      selected_message_uuids: m.selectedMessageIds,
      sender_nickname: author?.nickname ?? null,
      user_name: this.fullName(author),
      seen_by: [],
      system_event: null,
      fork_context: false,
      forwarded_from: null,
      message_type_id: 1,
      message_type: m.messageType,
    };
  }

  answer(a: Answer) {
    return {
      role: 'assistant' as const,
      id: a.id,
      uuid: a.id,
      message_hash: a.hash,
      assistant_id: a.assistantId,
      assistant_name: a.assistantName,
      network_response_id: a.networkResponseId,
      message: a.text,
      status: { sys_name: a.state },
      error_type: a.errorType,
      error_message: a.errorMessage,
      files: [],
      citations: a.citations,
      scanned_sources: [],
      pinned: null,
      reactions: [],
      kanban_tasks: [],
      created_at: iso(a.createdAt),
      deleted_at: null,
    };
  }

  /** GET of one chat: its facts and one page of messages. */
  chatPayload(chat: Chat, viewerId: number, page: { messages: (UserMessage | Answer)[]; hasMore: boolean; oldestMessageId: string | null }, apiOrigin: string) {
    const folder = this.folderOf(chat, viewerId);
    return {
      id: chat.id,
      uuid: chat.id,
      name: this.chatName(chat, viewerId),
      is_master_chat: false,
      folder,
      folder_id: folder?.id ?? null,
      assistants: this.chatAssistants(chat),
      messages: page.messages.map((m) => this.message(m, apiOrigin)),
      has_more: page.hasMore,
      oldest_message_id: page.oldestMessageId,
      pinned_messages: [],
      is_dm: chat.isDm,
      has_left: false,
      has_active_members: chat.memberIds.length > 0,
      is_member_chat: chat.ownerId !== viewerId,
      has_folder_members: false,
      is_read_only: chat.readOnly,
      created_at: iso(chat.createdAt),
      updated_at: iso(chat.updatedAt),
    };
  }

  member(chat: Chat, userId: number) {
    const user = this.users.get(userId);
    const owner = userId === chat.ownerId;
    return {
      user_id: userId,
      username: user?.nickname ?? '',
      name: this.fullName(user),
      status: 'active',
      role: owner ? 'owner' : 'member',
      can_send_prompts: true,
      can_manage_members: owner,
      can_generate_photos: owner,
    };
  }
}
