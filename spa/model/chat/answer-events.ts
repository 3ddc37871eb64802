/**
 * The events of a message's answer stream and what they do to its block. Pure functions: the send
 * engine applies the resulting block to the open chat and carries out the side effects (status
 * lines, local jobs, merges, the profile, notifications).
 */
import { idText, isObject, messageText, parseTime, type MessageRecord } from '@/api/chat-records';
import { answerState, isPendingAnswer, type Block } from './chat-blocks';

export interface AnswerEvent {
  type: string;
  /** The event's payload: the level that carries `network_response_id`, else its `data`, else the event itself. */
  data: Record<string, unknown>;
  /** The payload when it is a list (`network_response`, `group_chat`). */
  list: unknown[] | null;
  /** The whole event, for the fields that may sit beside `data` (status lines). */
  raw: Record<string, unknown>;
}

const MAX_DEPTH = 8;

function parsed(value: unknown): unknown {
  if (typeof value !== 'string') return value;
  try {
    return JSON.parse(value) as unknown;
  } catch {
    return undefined;
  }
}

/** A payload with the camel-case spellings the service sometimes writes turned into snake case. */
function normalised(record: Record<string, unknown>): Record<string, unknown> {
  const out = { ...record };
  if (out.network_response_id === undefined && out.networkResponseId !== undefined) out.network_response_id = out.networkResponseId;
  if (out.full_response === undefined && out.fullResponse !== undefined) out.full_response = out.fullResponse;
  return out;
}

const hasResponseId = (r: Record<string, unknown>) => idText(r.network_response_id) !== null || idText(r.networkResponseId) !== null;
const text = (v: unknown): v is string => typeof v === 'string';

/** Reads one event's data (an object or its JSON text); null when it is nothing an answer can use. */
export function readAnswerEvent(input: unknown): AnswerEvent | null {
  const raw = parsed(input);
  if (!isObject(raw)) return null;

  // The first level (the event itself, then `data`, `data.data` …) that names a network response.
  let level: unknown = raw;
  let payload: Record<string, unknown> | null = null;
  for (let depth = 0; depth <= MAX_DEPTH && isObject(level); depth += 1) {
    if (hasResponseId(level)) {
      payload = level;
      break;
    }
    level = parsed(level.data);
  }
  const inner = parsed(raw.data);
  const list = Array.isArray(inner) ? inner : isObject(inner) && Array.isArray(parsed(inner.data)) ? (parsed(inner.data) as unknown[]) : null;
  const data = normalised(payload ?? (isObject(inner) ? inner : raw));

  let type = text(raw.type) ? raw.type : '';
  if (type === '') {
    if (hasResponseId(data) && text(data.full_response)) type = 'stream_complete';
    else if (hasResponseId(data) && (text(data.delta) || text(data.text) || text(data.content))) type = 'stream_chunk';
    else if (Array.isArray(data.messages) || Array.isArray(raw.messages)) type = 'group_chat';
    else return null;
  }
  return { type, data, list, raw };
}

// ---- completeness ------------------------------------------------------------------------------

export function isAnswerSettled(answer: MessageRecord): boolean {
  return answer.stream_complete_received === true || !isPendingAnswer(answer);
}

/**
 * Whether a block needs no more from its stream: the chat has no assistant left, the block is not
 * held, or it has answers and each is marked complete or no longer pending.
 */
export function isBlockComplete(block: Block | undefined, chatHasAssistants: boolean): boolean {
  if (!chatHasAssistants || !block) return true;
  return block.answers.length > 0 && block.answers.every(isAnswerSettled);
}

// ---- answer edits ------------------------------------------------------------------------------

/** The block with one answer changed; the same block when the answer is not in it. */
export function patchAnswer(block: Block, target: MessageRecord, change: (answer: MessageRecord) => MessageRecord): Block {
  const index = block.answers.indexOf(target);
  if (index < 0) return block;
  const answers = [...block.answers];
  answers[index] = change(target);
  return { ...block, answers };
}

function findByResponseId(block: Block, id: string | null): MessageRecord | undefined {
  if (id === null) return undefined;
  return block.answers.find((a) => idText(a.network_response_id) === id);
}

/**
 * The answer a chunk or completion belongs to. An id the block does not know yet goes to the one
 * pending answer without an id, when there is exactly one: with two it cannot be told which.
 */
function bindAnswer(block: Block, id: string | null): { block: Block; answer: MessageRecord } | null {
  const held = findByResponseId(block, id);
  if (held) return { block, answer: held };
  if (id === null) return null;
  const unbound = block.answers.filter((a) => idText(a.network_response_id) === null && isPendingAnswer(a));
  if (unbound.length !== 1) return null;
  const answer = { ...unbound[0]!, network_response_id: id };
  return { block: patchAnswer(block, unbound[0]!, () => answer), answer };
}

const nonEmptyList = (v: unknown): v is unknown[] => Array.isArray(v) && v.length > 0;
const nonEmptyText = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** The answer's text written into every text field a reader may look at. */
export function withText(answer: MessageRecord, value: string): MessageRecord {
  return { ...answer, message: value, content: value, text: value };
}

// ---- side effects --------------------------------------------------------------------------------

export interface WebSearchSummary {
  summary: string;
  citations: Array<{ title?: string | undefined; url?: string | undefined }>;
}

export type AnswerEffect =
  | { kind: 'bump'; at?: string | undefined }
  | { kind: 'status'; entry: Record<string, unknown> }
  | { kind: 'clear-status'; networkResponseId: string }
  | { kind: 'local-start'; answer: MessageRecord; uuid: string; localModelId: string | null; webSearch: WebSearchSummary | null }
  | { kind: 'merge'; messages: MessageRecord[] }
  | { kind: 'profile'; user: Record<string, unknown> }
  | { kind: 'notification'; data: Record<string, unknown> };

export interface Applied {
  block: Block;
  effects: AnswerEffect[];
}

function webSearchOf(value: unknown): WebSearchSummary | null {
  if (!isObject(value) || typeof value.summary !== 'string') return null;
  const citations = Array.isArray(value.citations) ? value.citations.filter(isObject).map((c) => ({
    title: typeof c.title === 'string' ? c.title : undefined,
    url: typeof c.url === 'string' ? c.url : undefined,
  })) : [];
  return { summary: value.summary, citations };
}

const STATUS_FIELDS = ['network_response_id', 'status_type', 'description', 'duration_seconds', 'timestamp', 'metadata'] as const;
const camel = (field: string) => field.replace(/_(\w)/g, (_, c: string) => c.toUpperCase());

/** A status line entry: the event's own fields overlaid by those of its `data`. */
function statusEntry(event: AnswerEvent): Record<string, unknown> {
  const entry: Record<string, unknown> = {};
  const inner = parsed(event.raw.data);
  for (const source of [event.raw, isObject(inner) ? inner : {}]) {
    for (const field of STATUS_FIELDS) {
      const value = source[field] ?? source[camel(field)];
      if (value !== undefined) entry[field] = value;
    }
  }
  return entry;
}

function newestTime(messages: readonly MessageRecord[]): string | undefined {
  let best: string | undefined;
  for (const m of messages) if (parseTime(m.created_at) !== null && (best === undefined || parseTime(m.created_at)! > parseTime(best)!)) best = m.created_at;
  return best;
}

/** One event applied to the block of its stream. */
export function applyAnswerEvent(block: Block, event: AnswerEvent): Applied {
  const { data } = event;
  const responseId = idText(data.network_response_id);
  switch (event.type) {
    case 'stream_chunk': {
      const bound = bindAnswer(block, responseId);
      const piece = [data.delta, data.text, data.content].find(text);
      if (!bound || piece === undefined) return { block, effects: [] };
      const next = patchAnswer(bound.block, bound.answer, (a) => ({
        ...withText(a, messageText(a) + piece),
        is_typing: true,
        stream_complete_received: false,
      }));
      return { block: next, effects: [] };
    }
    case 'stream_complete': {
      const bound = bindAnswer(block, responseId);
      if (!bound) return { block, effects: [] };
      const final = [data.full_response, data.message, data.text].find(nonEmptyText);
      const next = patchAnswer(bound.block, bound.answer, (a) => {
        const out: MessageRecord = {
          ...(final !== undefined ? withText(a, final) : a),
          status: { ...(isObject(a.status) ? a.status : {}), sys_name: 'success' },
          is_typing: false,
          stream_complete_received: true,
        };
        for (const key of ['files', 'citations', 'scanned_sources'] as const) if (nonEmptyList(data[key])) out[key] = data[key] as never;
        return out;
      });
      const id = idText(bound.answer.network_response_id);
      return { block: next, effects: [...(id ? [{ kind: 'clear-status' as const, networkResponseId: id }] : []), { kind: 'bump' }] };
    }
    case 'stream_stopped': {
      const answer = findByResponseId(block, responseId);
      if (!answer) return { block, effects: [] };
      return { block: { ...block, answers: block.answers.filter((a) => a !== answer) }, effects: [] };
    }
    case 'stream_error': {
      const answer = findByResponseId(block, responseId);
      if (!answer) return { block, effects: [] };
      const next = patchAnswer(block, answer, (a) => ({
        ...a,
        status: { ...(isObject(a.status) ? a.status : {}), sys_name: 'error' },
        error_type: 'api_provider_error',
        error_message: nonEmptyText(data.message) ? data.message : 'Stream error',
        is_typing: false,
        stream_complete_received: true,
      }));
      return { block: next, effects: [{ kind: 'bump' }] };
    }
    case 'local_llm_start': {
      const answer = findByResponseId(block, responseId);
      if (!answer) return { block, effects: [] };
      const marked = { ...answer, stream_complete_received: true };
      const next = patchAnswer(block, answer, () => marked);
      const uuid = typeof data.uuid === 'string' && data.uuid !== '' ? data.uuid : null;
      if (uuid === null) return { block: next, effects: [] };
      const localModelId = nonEmptyText(data.local_model_id) ? data.local_model_id : null;
      return { block: next, effects: [{ kind: 'local-start', answer: marked, uuid, localModelId, webSearch: webSearchOf(data.web_search) }] };
    }
    case 'group_chat': {
      const source = event.list ?? (Array.isArray(data.messages) ? data.messages : Array.isArray(event.raw.messages) ? event.raw.messages : []);
      const messages = source.filter(isObject) as MessageRecord[];
      if (messages.length === 0) return { block, effects: [] };
      return { block, effects: [{ kind: 'merge', messages }, { kind: 'bump', at: newestTime(messages) }] };
    }
    case 'ai_status_update':
      return { block, effects: [{ kind: 'status', entry: statusEntry(event) }] };
    case 'network_response': {
      const records = (event.list ?? []).filter(isObject);
      let next = block;
      const effects: AnswerEffect[] = [];
      for (const record of records) {
        const target = next.answers.find((a) => (idText(record.id) !== null && idText(a.id) === idText(record.id)) || (idText(record.uuid) !== null && idText(a.uuid ?? a.id) === idText(record.uuid)));
        if (!target) continue;
        next = patchAnswer(next, target, (a) => {
          const out: MessageRecord = { ...a };
          const nrid = record.network_response_id ?? record.networkResponseId;
          if (idText(nrid) !== null) out.network_response_id = nrid as string | number;
          if (isObject(record.status)) out.status = { ...(isObject(a.status) ? a.status : {}), ...record.status };
          if (record.error_type !== undefined) out.error_type = record.error_type as string | null;
          if (record.error_message !== undefined) out.error_message = record.error_message as string | null;
          if (nonEmptyList(record.files)) out.files = record.files as NonNullable<MessageRecord['files']>;
          // A record that settles the answer ends its typing; one that is still pending leaves it.
          if (!isPendingAnswer(out)) out.is_typing = false;
          return out;
        });
        const state = isObject(record.status) ? record.status.sys_name : undefined;
        const id = idText(record.network_response_id ?? record.networkResponseId) ?? idText(target.network_response_id);
        if (state === 'success' && id) effects.push({ kind: 'clear-status', networkResponseId: id });
      }
      return { block: next, effects };
    }
    case 'user_profile':
      return { block, effects: [{ kind: 'profile', user: data }] };
    case 'notification':
      return { block, effects: [{ kind: 'notification', data }] };
    default:
      return { block, effects: [] };
  }
}

// ---- endings -------------------------------------------------------------------------------------

function failed(answer: MessageRecord, errorType: string, message: string): MessageRecord {
  return {
    ...answer,
    status: { ...(isObject(answer.status) ? answer.status : {}), sys_name: 'error' },
    error_type: errorType,
    error_message: message,
    is_typing: false,
    stream_complete_received: true,
  };
}

/**
 * A broken stream: answers still pending without text fail with the message (or go, when the
 * service never named them); answers that finished or already have text are left alone.
 */
export function markActiveAnswersFailed(block: Block, message: string): Block {
  const answers: MessageRecord[] = [];
  for (const answer of block.answers) {
    const state = answerState(answer);
    if (state === 'success' || state === 'error' || messageText(answer) !== '' || answer.stream_complete_received === true) {
      answers.push(answer);
    } else if (idText(answer.network_response_id) !== null) {
      answers.push(failed(answer, 'api_provider_error', message));
    } else {
      // Never named by the service: nothing of it exists to show.
    }
  }
  return { ...block, answers };
}

/** The error kind of an answer whose stream was cut before it finished. */
export const INTERRUPTED_ERROR_TYPE = 'interrupted';

/**
 * The stream could not be brought back: answers that are still pending end as failed, those with
 * text as interrupted (their text kept), never as finished.
 */
export function markCutAnswers(block: Block, messages: { interrupted: string; failed: string }): Block {
  const answers: MessageRecord[] = [];
  for (const answer of block.answers) {
    if (isAnswerSettled(answer)) answers.push(answer);
    else if (messageText(answer) !== '') answers.push(failed(answer, INTERRUPTED_ERROR_TYPE, messages.interrupted));
    else if (idText(answer.network_response_id) !== null) answers.push(failed(answer, 'api_provider_error', messages.failed));
  }
  return { ...block, answers };
}

/** The user stopped the answers: those still running keep their text and stop typing. */
export function markStopped(block: Block): Block {
  let changed = false;
  const answers = block.answers.map((answer) => {
    if (isAnswerSettled(answer)) return answer;
    changed = true;
    return { ...answer, stopped: true, is_typing: false, stream_complete_received: true };
  });
  return changed ? { ...block, answers } : block;
}

/** Every answer of the block waits for its stream again (a new stream or a regeneration). */
export function markAwaitingStream(block: Block, keep: (answer: MessageRecord) => boolean = () => false): Block {
  return { ...block, answers: block.answers.map((a) => (keep(a) ? a : { ...a, stream_complete_received: false })) };
}
