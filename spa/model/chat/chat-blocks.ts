/**
 * The open chat's content as blocks: one user message (the question) with the answers of the
 * chat's assistants, keyed by `message_hash`. Pure functions; the open-chat store keeps their
 * results. Inputs are never changed: a merge yields a new map and a new order.
 */
import {
  idText,
  isObject,
  messageText,
  parseTime,
  sameId,
  type AssistantRecord,
  type MessageRecord,
  type ServerPin,
} from '@/api/chat-records';

export interface Block {
  message_hash: string;
  question: MessageRecord;
  answers: MessageRecord[];
}

export type Blocks = Record<string, Block>;

export interface BlockContent {
  messages: Blocks;
  messageOrder: string[];
}

export const PLACEHOLDER_PREFIX = 'placeholder-';

export function isPlaceholderQuestion(question: MessageRecord): boolean {
  return String(question.id ?? '').startsWith(PLACEHOLDER_PREFIX);
}

/** Blocks that exist only on this device: a message being sent, queued or failed. */
export function isProvisionalBlock(block: Block): boolean {
  return block.question.optimisticStatus !== undefined || /^(optimistic|queued)-/.test(block.message_hash);
}

export function answerState(answer: MessageRecord): string | undefined {
  return isObject(answer.status) && typeof answer.status.sys_name === 'string' ? answer.status.sys_name : undefined;
}

export function isPendingAnswer(answer: MessageRecord): boolean {
  const state = answerState(answer);
  return state === 'in_queue' || state === 'in_progress';
}

const time = (value: unknown) => parseTime(value) ?? Number.POSITIVE_INFINITY;

/** When a block happened: its question's time, else its earliest answer's. */
export function blockTime(block: Block): number {
  if (!isPlaceholderQuestion(block.question)) {
    const t = parseTime(block.question.created_at);
    if (t !== null) return t;
  }
  return Math.min(...block.answers.map((a) => time(a.created_at)), Number.POSITIVE_INFINITY);
}

/**
 * Inserts a hash by time: after the last held block that is not later. Appending is the common
 * case, so the scan starts at the end. A block without a time goes to the end.
 */
function insertByTime(order: string[], blocks: Blocks, hash: string): void {
  const block = blocks[hash]!;
  const t = blockTime(block);
  if (!Number.isFinite(t) || isProvisionalBlock(block)) {
    order.push(hash);
    return;
  }
  let i = order.length;
  while (i > 0) {
    const held = blocks[order[i - 1]!];
    const heldTime = held ? blockTime(held) : Number.NEGATIVE_INFINITY;
    // Provisional blocks stay last: they are newer than anything the service has confirmed.
    if (heldTime <= t && !(held && isProvisionalBlock(held))) break;
    i -= 1;
  }
  order.splice(i, 0, hash);
}

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/** The record with the incoming fields, or the held record itself when nothing differs. */
function mergeFields<T extends object>(held: T, incoming: Partial<T>): T {
  for (const [key, value] of Object.entries(incoming)) {
    if (!sameValue((held as Record<string, unknown>)[key], value)) return { ...held, ...incoming };
  }
  return held;
}

const nonEmptyList = (value: unknown) => Array.isArray(value) && value.length > 0;

function placeholderQuestion(hash: string): MessageRecord {
  return { id: PLACEHOLDER_PREFIX + hash, role: 'user', message_hash: hash };
}

/** The assistant of an answer: the chat's, else a stand-in named after the answer. */
export function resolveAnswerAssistant(answer: MessageRecord, assistants: readonly AssistantRecord[]): AssistantRecord {
  const known = answer.assistant_id == null ? undefined : assistants.find((a) => sameId(a.id, answer.assistant_id));
  if (known) return known;
  const name = typeof answer.assistant_name === 'string' ? answer.assistant_name.trim() : '';
  return { id: idText(answer.assistant_id) ?? 'assistant', name: name || 'Assistant' };
}

function sameAnswer(a: MessageRecord, b: MessageRecord): boolean {
  if (a.assistant_id != null || b.assistant_id != null) return sameId(a.assistant_id, b.assistant_id);
  return sameId(a.id, b.id);
}

function mergeAnswer(held: MessageRecord, incoming: MessageRecord): MessageRecord {
  const merged = mergeFields(held, incoming);
  if (merged === held) return held;
  const out = { ...merged };
  // Sources found earlier in the stream survive a record that comes without them.
  for (const key of ['citations', 'scanned_sources'] as const) {
    if (!nonEmptyList(incoming[key]) && held[key] !== undefined) out[key] = held[key];
  }
  return out;
}

const recordIds = (m: MessageRecord) => [m.id, m.uuid, m.network_response_id].map(idText).filter((x): x is string => x !== null);

function quotedKey(value: unknown): string | null {
  if (typeof value === 'string') return value.trim() || null;
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : null;
}

/** The id of the newest question among service records: where a `/since` read continues from. */
export function newestQuestionId(records: readonly MessageRecord[] | undefined): string | null {
  let newest: MessageRecord | null = null;
  for (const record of records ?? []) {
    if (record.role === 'assistant' || idText(record.id) === null) continue;
    if (newest === null || time(record.created_at) >= time(newest.created_at)) newest = record;
  }
  return newest === null ? null : idText(newest.id);
}

/**
 * Merges a flat list of user messages and answers into the blocks. Held blocks are updated in
 * place of order; new blocks are inserted by time, so a page older than what is held lands above
 * it and a resync that returns more history than held never puts older messages below newer ones.
 */
export function mergeMessages(content: BlockContent, incoming: readonly MessageRecord[], assistants: readonly AssistantRecord[]): BlockContent {
  if (incoming.length === 0) return content;
  const messages: Blocks = { ...content.messages };
  const created: string[] = [];
  const touched = new Set<string>();

  const ordered = [...incoming].sort((a, b) => time(a.created_at) - time(b.created_at));
  for (const record of ordered) {
    const hash = typeof record.message_hash === 'string' && record.message_hash !== '' ? record.message_hash : null;
    if (hash === null) continue;
    const held = messages[hash];
    if (record.role !== 'assistant') {
      if (held) {
        const question = mergeFields(held.question, record);
        if (question !== held.question) messages[hash] = { ...held, question };
      } else {
        messages[hash] = { message_hash: hash, question: { ...record }, answers: [] };
        created.push(hash);
      }
      touched.add(hash);
      continue;
    }
    const block = held ?? { message_hash: hash, question: placeholderQuestion(hash), answers: [] };
    if (!held) created.push(hash);
    const answer: MessageRecord = {
      ...record,
      assistant: resolveAnswerAssistant(record, assistants),
      is_typing: isPendingAnswer(record),
    };
    const index = block.answers.findIndex((a) => sameAnswer(a, answer));
    const answers = index < 0 ? [...block.answers, answer] : block.answers.map((a, i) => (i === index ? mergeAnswer(a, answer) : a));
    answers.sort((a, b) => time(a.created_at) - time(b.created_at));
    messages[hash] = { ...block, answers };
    touched.add(hash);
  }

  const messageOrder = [...content.messageOrder];
  for (const hash of created) insertByTime(messageOrder, messages, hash);
  return { messages: resolveQuotes(messages, touched), messageOrder };
}

/** Looks up the quoted messages of the touched blocks among everything loaded. */
function resolveQuotes(messages: Blocks, touched: ReadonlySet<string>): Blocks {
  const wanted = (m: MessageRecord) => Array.isArray(m.selected_message_uuids) && m.selected_message_uuids.length > 0;
  const needs = [...touched].filter((h) => {
    const b = messages[h]!;
    return wanted(b.question) || b.answers.some(wanted);
  });
  if (needs.length === 0) return messages;
  const index = new Map<string, MessageRecord>();
  for (const block of Object.values(messages)) {
    for (const m of [block.question, ...block.answers]) for (const id of recordIds(m)) if (!index.has(id)) index.set(id, m);
  }
  const resolve = (m: MessageRecord): MessageRecord => {
    if (!wanted(m)) return m;
    const found = m.selected_message_uuids!.map(quotedKey).flatMap((k) => (k !== null && index.has(k) ? [index.get(k)!] : []));
    return { ...m, selected_messages: found };
  };
  const out = { ...messages };
  for (const hash of needs) {
    const block = out[hash]!;
    out[hash] = { ...block, question: resolve(block.question), answers: block.answers.map(resolve) };
  }
  return out;
}

/** Adds a block that is not held yet, placed by time like a merged one. */
export function addBlock(content: BlockContent, block: Block): BlockContent {
  const messages = { ...content.messages, [block.message_hash]: block };
  const messageOrder = [...content.messageOrder];
  insertByTime(messageOrder, messages, block.message_hash);
  return { messages, messageOrder };
}

/** Whether a block is shown: removed texts stay as tombstones, removed messages and answers go. */
export function isVisibleBlock(block: Block): boolean {
  const { question, answers } = block;
  if (question.content_deleted_at) return true;
  if (question.deleted_at) return false;
  if (question.fork_context) return true;
  if (question.system_event) return true;
  if (answers.length === 0) return true;
  return answers.some((a) => !a.deleted_at && answerState(a) !== 'deleted');
}

export function visibleBlocks(content: BlockContent): Block[] {
  const out: Block[] = [];
  for (const hash of content.messageOrder) {
    const block = content.messages[hash];
    if (block && isVisibleBlock(block)) out.push(block);
  }
  return out;
}

export function findMessage(content: BlockContent, id: unknown): { block: Block; record: MessageRecord } | null {
  const key = idText(id);
  if (key === null) return null;
  for (const hash of content.messageOrder) {
    const block = content.messages[hash];
    if (!block) continue;
    for (const record of [block.question, ...block.answers]) if (recordIds(record).includes(key)) return { block, record };
  }
  return null;
}

/** Every file of the loaded messages by id, oldest first, each once. */
export function collectAttachments(content: BlockContent): Array<{ id?: unknown; [field: string]: unknown }> {
  const seen = new Set<string>();
  const out: Array<{ id?: unknown; [field: string]: unknown }> = [];
  for (const hash of content.messageOrder) {
    const block = content.messages[hash];
    if (!block) continue;
    for (const record of [block.question, ...block.answers]) {
      for (const file of Array.isArray(record.files) ? record.files : []) {
        const id = idText(file?.id);
        if (id === null || seen.has(id)) continue;
        seen.add(id);
        out.push(file);
      }
    }
  }
  return out;
}

export interface PinnedEntry {
  id: string;
  kind: 'user' | 'assistant';
  author: string;
  preview: string;
  message_hash: string | null;
  pinned_at: string | null;
}

export const PIN_LIMIT = 10;
const PREVIEW_LENGTH = 120;

export function pinPreview(text: string): string {
  return text.replace(/\s+/g, ' ').trim().slice(0, PREVIEW_LENGTH);
}

const pinOf = (m: MessageRecord) => (typeof m.pinned === 'string' && m.pinned ? m.pinned : typeof m.pinned_at === 'string' && m.pinned_at ? m.pinned_at : null);

/** The chat's pins: loaded pinned messages, then server pins of messages not loaded; newest first. */
export function pinnedMessages(content: BlockContent, serverPins: readonly ServerPin[]): PinnedEntry[] {
  const entries: PinnedEntry[] = [];
  const loaded = new Set<string>();
  for (const hash of content.messageOrder) {
    const block = content.messages[hash];
    if (!block) continue;
    for (const id of [block.question, ...block.answers].flatMap(recordIds)) loaded.add(id);
    const q = block.question;
    const qid = idText(q.id);
    if (qid && pinOf(q) && !isPlaceholderQuestion(q) && !qid.startsWith('optimistic-') && !q.system_event && !q.fork_context) {
      const author = (typeof q.sender_nickname === 'string' && q.sender_nickname) || (typeof q.user_name === 'string' && q.user_name) || '';
      entries.push({ id: qid, kind: 'user', author, preview: pinPreview(messageText(q)), message_hash: hash, pinned_at: pinOf(q) });
    }
    for (const a of block.answers) {
      const aid = idText(a.id);
      if (!aid || !pinOf(a)) continue;
      const author = a.assistant?.name || (typeof a.assistant_name === 'string' ? a.assistant_name : '') || '';
      entries.push({ id: aid, kind: 'assistant', author, preview: pinPreview(messageText(a)), message_hash: hash, pinned_at: pinOf(a) });
    }
  }
  for (const pin of serverPins) {
    const id = idText(pin.id);
    if (id === null || loaded.has(id)) continue;
    entries.push({
      id,
      kind: pin.kind === 'assistant' ? 'assistant' : 'user',
      author: pin.author ?? '',
      preview: pinPreview(pin.preview ?? ''),
      message_hash: pin.message_hash ?? null,
      pinned_at: pin.pinned_at ?? null,
    });
  }
  const at = (e: PinnedEntry) => parseTime(e.pinned_at) ?? 0;
  return entries.sort((a, b) => at(b) - at(a));
}
