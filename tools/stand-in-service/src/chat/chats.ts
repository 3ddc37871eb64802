/**
 * Chats, messages, folders and assistants of every user, in memory. Routes check rights and shape
 * answers; this class keeps the records consistent (block index, unread counts, activity times).
 */
import { randomUUID } from 'node:crypto';
import {
  type Answer,
  type Assistant,
  type AssistantFolder,
  type AssistantSettings,
  type Block,
  type Chat,
  type Folder,
  type MessageType,
  type StoredFile,
  type UserMessage,
  isPending,
  peopleOf,
} from './model.ts';

/** The largest file an upload may carry, as the client's own limit for regular files. */
export const DEFAULT_UPLOAD_LIMIT = 20 * 1024 * 1024;

export interface Page {
  messages: (UserMessage | Answer)[];
  hasMore: boolean;
  oldestMessageId: string | null;
}

export interface NewAssistant {
  name: string;
  prompt?: string;
  promptFile?: string | null;
  networkId: number;
  settings: AssistantSettings;
  image?: Assistant['image'];
  folderId?: string | null;
}

export class ChatStore {
  chats = new Map<string, Chat>();
  assistants = new Map<string, Assistant>();
  folders = new Map<string, Folder>();
  assistantFolders = new Map<string, AssistantFolder>();
  files = new Map<string, StoredFile>();
  private blocks = new Map<string, { chat: Chat; block: Block }>();
  private answers = new Map<string, { chat: Chat; block: Block; answer: Answer }>();
  private nextNetworkResponseId = 1000;
  uploadLimitBytes = DEFAULT_UPLOAD_LIMIT;

  constructor(readonly now: () => number = Date.now) {}

  clear(): void {
    this.chats.clear();
    this.assistants.clear();
    this.folders.clear();
    this.assistantFolders.clear();
    this.files.clear();
    this.blocks.clear();
    this.answers.clear();
    this.nextNetworkResponseId = 1000;
    this.uploadLimitBytes = DEFAULT_UPLOAD_LIMIT;
  }

  // --- chats --------------------------------------------------------------------------------

  createChat(fields: Partial<Chat> & Pick<Chat, 'name' | 'ownerId'>): Chat {
    const now = this.now();
    const chat: Chat = {
      id: randomUUID(),
      memberIds: [],
      isDm: false,
      readOnly: false,
      createdAt: now,
      updatedAt: now,
      deleteAt: null,
      assistants: [],
      blocks: [],
      pinnedAt: new Map(),
      folderOf: new Map(),
      seenAt: new Map(),
      clientMessageIds: new Map(),
      ...fields,
    };
    this.chats.set(chat.id, chat);
    return chat;
  }

  deleteChat(chat: Chat): void {
    for (const block of chat.blocks) this.forgetBlock(block);
    this.chats.delete(chat.id);
  }

  /** The chat when `userId` takes part in it; unknown and foreign chats look the same. */
  chatFor(userId: number, chatId: string): Chat | undefined {
    const chat = this.chats.get(chatId);
    return chat && peopleOf(chat).includes(userId) ? chat : undefined;
  }

  /** Every chat the user takes part in, most recent activity first. */
  chatsOf(userId: number): Chat[] {
    return [...this.chats.values()].filter((c) => peopleOf(c).includes(userId)).sort((a, b) => b.updatedAt - a.updatedAt);
  }

  /**
   * Messages of other people that came after the user last looked. Answers of assistants do not
   * count: they are not announced either, so the counts in events and lists stay the same.
   */
  unreadCount(chat: Chat, userId: number): number {
    const seen = chat.seenAt.get(userId) ?? 0;
    return chat.blocks.filter((b) => b.question.authorId !== userId && b.question.createdAt > seen).length;
  }

  markSeen(chat: Chat, userId: number): void {
    const newest = chat.blocks.at(-1);
    const latest = Math.max(chat.updatedAt, newest?.question.createdAt ?? 0, ...(newest?.answers.map((a) => a.createdAt) ?? []));
    chat.seenAt.set(userId, Math.max(this.now(), latest));
  }

  /** Moves the chat's activity time forward, never back. */
  touch(chat: Chat, at = this.now()): void {
    if (at > chat.updatedAt) chat.updatedAt = at;
  }

  // --- messages -----------------------------------------------------------------------------

  addBlock(chat: Chat, fields: Omit<UserMessage, 'id' | 'hash' | 'createdAt'> & { createdAt?: number }): Block {
    const hash = randomUUID();
    const createdAt = fields.createdAt ?? this.now();
    const question: UserMessage = { ...fields, id: randomUUID(), hash, createdAt };
    const block: Block = { hash, question, answers: [] };
    chat.blocks.push(block);
    this.blocks.set(hash, { chat, block });
    this.touch(chat, createdAt);
    return block;
  }

  /** A new answer of `assistant` in the block; an earlier answer of the same assistant is replaced in place. */
  addAnswer(chat: Chat, block: Block, assistant: Assistant, fields: Partial<Answer> = {}): Answer {
    const answer: Answer = {
      id: randomUUID(),
      hash: block.hash,
      assistantId: assistant.id,
      assistantName: assistant.name,
      networkResponseId: this.nextNetworkResponseId++,
      text: '',
      state: 'in_queue',
      errorType: null,
      errorMessage: null,
      citations: [],
      createdAt: Math.max(this.now(), block.question.createdAt),
      localStart: null,
      ...fields,
    };
    const index = block.answers.findIndex((a) => a.assistantId === assistant.id);
    if (index >= 0) {
      this.answers.delete(block.answers[index]!.id);
      block.answers[index] = answer;
    } else {
      block.answers.push(answer);
    }
    this.answers.set(answer.id, { chat, block, answer });
    this.touch(chat, answer.createdAt);
    return answer;
  }

  private forgetBlock(block: Block): void {
    this.blocks.delete(block.hash);
    for (const answer of block.answers) this.answers.delete(answer.id);
  }

  findBlock(hash: string): { chat: Chat; block: Block } | undefined {
    return this.blocks.get(hash);
  }

  findAnswer(id: string): { chat: Chat; block: Block; answer: Answer } | undefined {
    return this.answers.get(id);
  }

  findQuestion(chat: Chat, id: string): Block | undefined {
    return chat.blocks.find((b) => b.question.id === id);
  }

  hasPendingAnswers(block: Block): boolean {
    return block.answers.some(isPending);
  }

  /**
   * The newest `limit` messages older than the block holding `before` (all messages without a
   * limit). A page never splits a block, so it may hold fewer messages than the limit, and always
   * holds at least one block. Null when `before` names no message of the chat.
   */
  page(chat: Chat, limit: number | undefined, before: string | undefined): Page | null {
    let end = chat.blocks.length;
    if (before !== undefined) {
      end = chat.blocks.findIndex((b) => b.question.id === before || b.answers.some((a) => a.id === before));
      if (end < 0) return null;
    }
    let start = end;
    let count = 0;
    while (start > 0) {
      const size = 1 + chat.blocks[start - 1]!.answers.length;
      if (limit !== undefined && count > 0 && count + size > limit) break;
      count += size;
      start--;
    }
    const blocks = chat.blocks.slice(start, end);
    return {
      messages: blocks.flatMap((b) => [b.question, ...b.answers]),
      hasMore: start > 0,
      oldestMessageId: blocks[0]?.question.id ?? null,
    };
  }

  /** Messages after the one named `after` in the chat's order; null when the chat has no such message. */
  since(chat: Chat, after: string): (UserMessage | Answer)[] | null {
    const flat = chat.blocks.flatMap((b) => [b.question, ...b.answers]);
    const index = flat.findIndex((m) => m.id === after);
    return index < 0 ? null : flat.slice(index + 1);
  }

  // --- folders ------------------------------------------------------------------------------

  foldersOf(userId: number): Folder[] {
    return [...this.folders.values()].filter((f) => f.ownerId === userId).sort((a, b) => a.sortOrder - b.sortOrder);
  }

  addFolder(ownerId: number, name: string, color = '#3b82f6'): Folder {
    const folder: Folder = { id: randomUUID(), ownerId, name, color, sortOrder: this.foldersOf(ownerId).length };
    this.folders.set(folder.id, folder);
    return folder;
  }

  folderUnread(folder: Folder): number {
    let count = 0;
    for (const chat of this.chatsOf(folder.ownerId)) {
      if (chat.folderOf.get(folder.ownerId) === folder.id) count += this.unreadCount(chat, folder.ownerId);
    }
    return count;
  }

  // --- assistants ---------------------------------------------------------------------------

  addAssistant(ownerId: number, fields: NewAssistant): Assistant {
    const assistant: Assistant = {
      id: randomUUID(),
      ownerId,
      prompt: '',
      promptFile: null,
      image: null,
      folderId: null,
      profileImage: null,
      isModelActive: true,
      deletedAt: null,
      createdAt: this.now(),
      ...fields,
    } as Assistant;
    this.assistants.set(assistant.id, assistant);
    return assistant;
  }

  assistantsOf(userId: number): Assistant[] {
    return [...this.assistants.values()].filter((a) => a.ownerId === userId && a.deletedAt === null);
  }

  /** The user's own, not removed assistant. */
  assistantFor(userId: number, id: string): Assistant | undefined {
    const assistant = this.assistants.get(id);
    return assistant && assistant.ownerId === userId && assistant.deletedAt === null ? assistant : undefined;
  }

  assistantFoldersOf(userId: number): AssistantFolder[] {
    return [...this.assistantFolders.values()]
      .filter((f) => f.ownerId === userId)
      .sort((a, b) => a.sortOrder - b.sortOrder || a.name.localeCompare(b.name));
  }

  addAssistantFolder(ownerId: number, name: string, color = '#3b82f6'): AssistantFolder {
    const folder: AssistantFolder = { id: randomUUID(), ownerId, name, color, sortOrder: this.assistantFoldersOf(ownerId).length };
    this.assistantFolders.set(folder.id, folder);
    return folder;
  }

  /** Whether the chat has assistants at all; a chat of people only stores messages. */
  hasActiveAssistants(chat: Chat): boolean {
    return chat.assistants.some((a) => a.state === 'active' && this.assistants.get(a.id)?.deletedAt === null);
  }

  /** The chat's assistants that answer a message of this type when nobody is mentioned. */
  answeringAssistants(chat: Chat, type: MessageType): Assistant[] {
    return chat.assistants
      .filter((a) => a.state === 'active')
      .map((a) => this.assistants.get(a.id))
      .filter((a): a is Assistant => a !== undefined && a.deletedAt === null && a.settings.allowed_message_types.includes(type));
  }

  // --- files --------------------------------------------------------------------------------

  addFile(ownerId: number, name: string, type: string, bytes: Uint8Array): StoredFile {
    const file: StoredFile = { id: randomUUID(), ownerId, name, type, bytes, createdAt: this.now() };
    this.files.set(file.id, file);
    return file;
  }

  /** Whether the user may read the file: their own, or attached to a message of a chat they take part in. */
  canReadFile(userId: number, file: StoredFile): boolean {
    if (file.ownerId === userId) return true;
    return this.chatsOf(userId).some((c) => c.blocks.some((b) => b.question.fileIds.includes(file.id)));
  }
}
