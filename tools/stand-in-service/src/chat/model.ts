/**
 * The records the stand-in keeps for chats. Times are milliseconds since the epoch; they become
 * ISO texts only when a record is written out (present.ts).
 */

export const MESSAGE_TYPES = [
  'text_to_text',
  'text_to_image',
  'image_to_text',
  'image_to_image',
  'text_to_file',
  'file_to_text',
  'file_to_file',
] as const;
export type MessageType = (typeof MESSAGE_TYPES)[number];

export function isMessageType(value: unknown): value is MessageType {
  return typeof value === 'string' && (MESSAGE_TYPES as readonly string[]).includes(value);
}

export interface AssistantSettings {
  model: string;
  max_tokens: number;
  temperature: number;
  allowed_message_types: MessageType[];
  allowed_file_types: string[];
  /** Catalog id of the local model; set only on assistants that answer on the user's machine. */
  local_model_id?: string;
}

export interface Assistant {
  id: string;
  ownerId: number;
  name: string;
  prompt: string;
  promptFile: string | null;
  networkId: number;
  settings: AssistantSettings;
  image: { model: string; options: Record<string, unknown> } | null;
  folderId: string | null;
  profileImage: string | null;
  isModelActive: boolean;
  deletedAt: number | null;
  createdAt: number;
}

export interface StoredFile {
  id: string;
  ownerId: number;
  name: string;
  type: string;
  bytes: Uint8Array;
  createdAt: number;
}

export interface UserMessage {
  id: string;
  hash: string;
  authorId: number;
  text: string;
  createdAt: number;
  messageType: MessageType;
  fileIds: string[];
  selectedMessageIds: string[];
}

export type AnswerState = 'in_queue' | 'in_progress' | 'success' | 'error';

export interface Answer {
  id: string;
  hash: string;
  assistantId: string;
  assistantName: string;
  /** The service's numeric job id, which the answer stream events carry. */
  networkResponseId: number;
  text: string;
  state: AnswerState;
  errorType: string | null;
  errorMessage: string | null;
  citations: { title: string; url: string }[];
  createdAt: number;
  /** The "local_llm_start" payload once it was announced, so a stream that attaches later gets it too. */
  localStart: Record<string, unknown> | null;
}

export function isPending(answer: Answer): boolean {
  return answer.state === 'in_queue' || answer.state === 'in_progress';
}

/** A user message and the answers of the chat's assistants to it. */
export interface Block {
  hash: string;
  question: UserMessage;
  answers: Answer[];
}

export interface ChatAssistant {
  id: string;
  state: 'active' | 'inactive';
}

export interface Chat {
  id: string;
  /** Empty for direct chats, which each side sees under the other person's name. */
  name: string;
  ownerId: number;
  /** People besides the owner. */
  memberIds: number[];
  isDm: boolean;
  readOnly: boolean;
  createdAt: number;
  updatedAt: number;
  deleteAt: number | null;
  assistants: ChatAssistant[];
  /** Oldest first. */
  blocks: Block[];
  // What each person keeps of their own about the chat.
  pinnedAt: Map<number, number>;
  folderOf: Map<number, string>;
  seenAt: Map<number, number>;
  /** "user id:client message id" → block hash, so that a repeated send stores nothing twice. */
  clientMessageIds: Map<string, string>;
}

export interface Folder {
  id: string;
  ownerId: number;
  name: string;
  color: string;
  sortOrder: number;
}

export interface AssistantFolder {
  id: string;
  ownerId: number;
  name: string;
  color: string;
  sortOrder: number;
}

export function peopleOf(chat: Chat): number[] {
  return [chat.ownerId, ...chat.memberIds];
}
