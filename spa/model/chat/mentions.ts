/**
 * Mentions in a message ("@nova write this"): who a send addresses, what text it sends, which
 * message type, and the composer's "@" suggestions. Pure functions.
 *
 * A mention is "@" at the start of the text or after a space, tab or line break, followed by
 * letters, digits or "_". An "@" inside a word (an e-mail address) is no mention.
 */
import { idText, isObject, mentionHandle, validMessageTypes, type AssistantRecord, type ChatMember, type MessageRecord, type MessageType } from '@/api/chat-records';

const MENTION = /(^|[ \t\r\n])@([\p{L}\p{N}_]+)/gu;

export interface Mention {
  name: string;
  /** Index of the "@". */
  start: number;
  /** Index after the name. */
  end: number;
}

export function findMentions(text: string): Mention[] {
  const out: Mention[] = [];
  for (const match of text.matchAll(MENTION)) {
    const start = match.index! + match[1]!.length;
    out.push({ name: match[2]!, start, end: start + 1 + match[2]!.length });
  }
  return out;
}

function stateOf(assistant: AssistantRecord): string | undefined {
  return isObject(assistant.status) && typeof assistant.status.sys_name === 'string' ? assistant.status.sys_name : undefined;
}

const isRemoved = (a: AssistantRecord) => Boolean(a.deleted_at) || stateOf(a) === 'deleted';
const typesOf = (a: AssistantRecord) => validMessageTypes(a.allowed_message_types ?? a.settings?.allowed_message_types);
const allows = (a: AssistantRecord, ...types: MessageType[]) => types.some((t) => typesOf(a).includes(t));

export interface RecipientInput {
  text: string;
  assistants: readonly AssistantRecord[];
  messageType: MessageType;
  /** An attached file is an image, or a quoted message carries one. */
  imageInvolved: boolean;
  isMasterChat: boolean;
}

export interface Recipients {
  /** Addressed assistants in order of first mention; empty when none was mentioned. */
  assistantIds: string[];
  message: string;
  messageType: MessageType;
}

/** Who a send addresses, the text it sends and its message type. */
export function workOutRecipients(input: RecipientInput): Recipients {
  const trimmed = input.text.trim();
  if (input.isMasterChat) return { assistantIds: [], message: trimmed, messageType: input.messageType };

  const live = input.assistants.filter((a) => !isRemoved(a));
  const candidates = live.filter((a) => allows(a, input.messageType));
  if (input.imageInvolved) {
    for (const a of live) if (allows(a, 'image_to_image', 'image_to_text') && !candidates.includes(a)) candidates.push(a);
  }

  const addressed: AssistantRecord[] = [];
  const recognised: Mention[] = [];
  for (const mention of findMentions(trimmed)) {
    const name = mention.name.toLowerCase();
    const assistant = live.find((a) => mentionHandle(a).toLowerCase() === name);
    if (!assistant) continue;
    recognised.push(mention);
    if (!candidates.includes(assistant) && allows(assistant, 'text_to_image', 'image_to_image', 'image_to_text')) candidates.push(assistant);
    if (candidates.includes(assistant) && !addressed.includes(assistant)) addressed.push(assistant);
  }

  let message = trimmed;
  for (const mention of [...recognised].reverse()) message = message.slice(0, mention.start) + message.slice(mention.end);
  message = message.trim();

  let messageType = input.messageType;
  const first = addressed[0];
  if (input.imageInvolved && first) {
    const own = typesOf(first);
    if (own.includes('image_to_image') && !own.includes(messageType)) messageType = 'image_to_image';
    else if (own.includes('image_to_text') && !own.includes(messageType)) messageType = 'image_to_text';
  }
  return { assistantIds: addressed.map((a) => String(a.id)), message, messageType };
}

const IMAGE_TYPE = /^image\//i;

function recordHasImage(record: MessageRecord | undefined): boolean {
  if (!record || !Array.isArray(record.files)) return false;
  return record.files.some((f) => isObject(f) && typeof f.file_mime_type === 'string' && IMAGE_TYPE.test(f.file_mime_type));
}

/** An attachment of an image type, or a quoted message that carries an image file. */
export function isImageInvolved(attachmentTypes: readonly string[], quoted: readonly MessageRecord[]): boolean {
  return attachmentTypes.some((t) => IMAGE_TYPE.test(t)) || quoted.some(recordHasImage);
}

// ---- the "@" picker -----------------------------------------------------------------------------

export interface MentionQuery {
  /** Index of the "@". */
  start: number;
  search: string;
}

/** The mention being typed at the cursor, or null. */
export function mentionQueryAt(text: string, cursor: number): MentionQuery | null {
  const before = text.slice(0, cursor);
  const match = /(^|[ \t\r\n])@([\p{L}\p{N}_]*)$/u.exec(before);
  if (!match) return null;
  return { start: match.index + match[1]!.length, search: match[2]! };
}

export type MentionCandidate =
  | { kind: 'assistant'; handle: string; name: string; id: string; image: string | null }
  | { kind: 'member'; handle: string; name: string; id: string; image: null };

export interface CandidateInput {
  text: string;
  query: MentionQuery;
  assistants: readonly AssistantRecord[];
  members: readonly ChatMember[];
  messageType: MessageType;
  imageInvolved: boolean;
  isSharedChat: boolean;
  ownUsername: string | null;
}

/** Handles mentioned anywhere in the text except at the query itself. */
function mentionedElsewhere(text: string, query: MentionQuery): Set<string> {
  return new Set(findMentions(text).filter((m) => m.start !== query.start).map((m) => m.name.toLowerCase()));
}

export function mentionCandidates(input: CandidateInput): MentionCandidate[] {
  const search = input.query.search.toLowerCase();
  const taken = mentionedElsewhere(input.text, input.query);
  const out: MentionCandidate[] = [];
  for (const a of input.assistants) {
    if (isRemoved(a)) continue;
    const allowed = allows(a, input.messageType, 'text_to_image') || (input.imageInvolved && allows(a, 'image_to_image', 'image_to_text'));
    const handle = mentionHandle(a);
    if (!allowed || handle === '' || taken.has(handle.toLowerCase())) continue;
    if (search !== '' && !handle.toLowerCase().includes(search)) continue;
    const image = typeof a.profile_image === 'string' && a.profile_image ? a.profile_image : null;
    out.push({ kind: 'assistant', handle, name: a.name ?? handle, id: String(a.id), image });
  }
  if (input.isSharedChat) {
    const own = input.ownUsername?.toLowerCase() ?? null;
    for (const m of input.members) {
      if (typeof m.username !== 'string' || m.username === '') continue;
      const handle = m.username.toLowerCase();
      if (handle === own || taken.has(handle)) continue;
      const name = typeof m.name === 'string' ? m.name : '';
      if (search !== '' && !handle.includes(search) && !name.toLowerCase().includes(search)) continue;
      out.push({ kind: 'member', handle: m.username, name: name || m.username, id: idText(m.user_id) ?? m.username, image: null });
    }
  }
  return out;
}

/** The text with "@" + search replaced by the picked handle and a blank; the new cursor. */
export function applyMention(text: string, query: MentionQuery, handle: string): { text: string; cursor: number } {
  const end = query.start + 1 + query.search.length;
  const inserted = `@${handle} `;
  return { text: text.slice(0, query.start) + inserted + text.slice(end), cursor: query.start + inserted.length };
}
