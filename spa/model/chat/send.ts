/**
 * Sending messages in the open chat and following their answers.
 *
 * A send shows a provisional block at once, posts the message with a client message id, and
 * follows the answers through the message's answer stream until every answer has settled. A send
 * that gets no answer (offline, timed out) goes to the offline queue under the same id, so sending
 * it again never stores it twice. When a stream ends or breaks while answers are still pending,
 * the service's state is fetched and the stream reopened (a few times, waiting longer each time);
 * answers that still have not finished then show as cut off, never as finished.
 *
 * One send or stream runs per open chat (`sending`, `streamFrozen`); everything that arrives after
 * the user opened another chat is dropped.
 */
import { failureOf, failureText } from '@/api/auth-errors';
import * as chatsApi from '@/api/chats';
import { idText, messageText, sameId, type AssistantRecord, type MessageRecord } from '@/api/chat-records';
import * as sendApi from '@/api/send';
import type { SendBody, SendResult, UserFileRecord } from '@/api/send';
import { applyAnswerEvent, isBlockComplete, markAwaitingStream, markCutAnswers, markStopped, readAnswerEvent, type AnswerEffect, type AnswerEvent } from './answer-events';
import { streamAssistantMessages } from './answer-stream';
import { createStore } from 'zustand/vanilla';
import type { ChatModelApi } from './chat';
import { findMessage, isPendingAnswer, isPlaceholderQuestion, isProvisionalBlock, type Block } from './chat-blocks';
import type { FileModelApi } from './file-model';
import type { LocalJobs } from '@/model/local-ai/local-jobs';
import { isImageInvolved, workOutRecipients } from './mentions';
import { IDLE_SEND_FLAGS, type ReadonlyStore, type SendFlags } from './send-flags';
import { newQueueId, type QueueItem, type SendQueue } from './send-queue';
import type { StatusLines } from './status-line';
import { isRequestCancelled } from '@/lib/failures';

export const STREAM_GRACE_MS = 2500;
/** Waits before reopening a stream that ended with answers still pending. */
export const REOPEN_DELAYS_MS = [1000, 3000, 9000];
/** After a send with files or a voice in a chat of people, when its stored copy is fetched. */
export const STORED_REFRESH_MS = 400;

export interface SendTexts {
  waitUploads: string;
  error: string;
  responseFailed: string;
  streamFailed: string;
  interrupted: string;
}

export interface SendHooks {
  onStreamEnd?: () => void;
  onUserProfileUpdate?: (user: Record<string, unknown>) => void;
  onNotification?: (data: Record<string, unknown>) => void;
}

export interface SendDeps {
  chat: ChatModelApi;
  groups: { bumpGroupUpdatedAtIfNewer(id: string, time: unknown): void };
  files: FileModelApi;
  queue: SendQueue;
  localJobs: LocalJobs;
  statusLines: StatusLines;
  postSend: typeof sendApi.postSend;
  regenerateAnswer: typeof sendApi.regenerateAnswer;
  regenerateUserMessage: typeof sendApi.regenerateUserMessage;
  getChatGroup: typeof chatsApi.getChatGroup;
  getChatGroupSince: typeof chatsApi.getChatGroupSince;
  streamAnswers: typeof streamAssistantMessages;
  supportsLocalLlm: () => boolean;
  renameQuickChat?: (chatId: string, message: string) => unknown;
  texts: () => SendTexts;
  now?: () => number;
  reopenDelays?: readonly number[];
  /** Runs a function before the next frame is drawn; stream events are shown at most once a frame. */
  nextFrame?: (run: () => void) => void;
}

const defaultNextFrame = (run: () => void) => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(run);
  else setTimeout(run, 16);
};

/** Everything a send needs, kept with a failed or queued message so that it can go again as it was. */
interface PreparedSend {
  chatId: string;
  body: Omit<SendBody, 'supports_local_llm'>;
  text: string;
  voiceId?: string | undefined;
  files: UserFileRecord[];
  quoted: MessageRecord[];
}

type Outcome = 'accepted' | 'streaming' | 'queued' | 'failed' | 'cancelled' | 'switched';

interface StreamSession {
  chatId: string;
  hash: string;
  controller: AbortController;
  /** The connection of the current attempt; the grace timer ends it. */
  attempt: AbortController | null;
  stopped: boolean;
  done: Promise<void>;
}

/** No answer came: the service may or may not have stored the message. */
const noAnswer = (error: unknown) => {
  const e = error as { response?: unknown; code?: unknown; request?: unknown } | null;
  return !!e && !e.response && (e.code === 'ERR_NETWORK' || e.code === 'ECONNABORTED' || e.code === 'ETIMEDOUT' || e.request !== undefined);
};

/** A regenerated answer replaces the old one whole: none of its text, error or stop mark stays. */
function freshAnswer(record: MessageRecord): MessageRecord {
  const text = messageText(record);
  return { error_type: null, error_message: null, stopped: false, ...record, message: text, content: text, text };
}

const localModelOf = (assistant: AssistantRecord | undefined) => {
  const id = assistant?.settings?.local_model_id;
  return typeof id === 'string' && id !== '' ? id : null;
};

export function createSendEngine(deps: SendDeps) {
  const { chat } = deps;
  const now = deps.now ?? Date.now;
  const reopenDelays = deps.reopenDelays ?? REOPEN_DELAYS_MS;
  const nextFrame = deps.nextFrame ?? defaultNextFrame;
  const get = () => chat.store.getState();
  // The engine's own flags: it alone writes them; the chat reads them through the port.
  const flags = createStore<SendFlags>(() => ({ ...IDLE_SEND_FLAGS }));
  const flag = () => flags.getState();
  const set = (patch: Partial<SendFlags>) => flags.setState(patch);
  const hooks: SendHooks = {};

  let provisionalCounter = 0;
  let sendController: AbortController | null = null;
  let stream: StreamSession | null = null;
  let graceTimer: ReturnType<typeof setTimeout> | null = null;
  let draining = false;
  /** Failed provisional blocks and what they would send again. */
  const retries = new Map<string, PreparedSend>();
  let idleWaiters: Array<() => void> = [];

  const isOpen = (chatId: string) => get().group_id === chatId;
  const busy = () => get().loading || flag().sending || flag().streamFrozen || get().status !== 'success';

  function cancelGrace() {
    if (graceTimer) clearTimeout(graceTimer);
    graceTimer = null;
  }

  function chatHasAssistants(): boolean {
    return get().assistants.some((a) => !a.deleted_at && a.status?.sys_name !== 'deleted');
  }

  function blockComplete(hash: string): boolean {
    return isBlockComplete(viewOf(hash), chatHasAssistants());
  }

  /**
   * Stream events not yet on screen. A stream may bring hundreds of pieces a second; the open chat
   * takes them at most once a frame. The events are kept rather than the block they give, so that
   * whatever else changed the block meanwhile (a local answer, a merge) is kept when they land.
   */
  let queued: { hash: string; base: Block | undefined; view: Block | undefined; events: AnswerEvent[] } | null = null;
  let frameAsked = false;

  /** The block as it will be once the queued events land. */
  function viewOf(hash: string): Block | undefined {
    const stored = get().messages[hash];
    if (!queued || queued.hash !== hash) return stored;
    if (queued.base !== stored) {
      let view = stored;
      if (view) for (const event of queued.events) view = applyAnswerEvent(view, event).block;
      queued.base = stored;
      queued.view = view;
    }
    return queued.view;
  }

  function flushQueued() {
    if (!queued) return;
    const { hash } = queued;
    const view = viewOf(hash);
    queued = null;
    if (view && view !== get().messages[hash]) chat.updateBlock(hash, () => view);
  }

  function queueEvent(hash: string, event: AnswerEvent, next: Block) {
    if (queued && queued.hash !== hash) flushQueued();
    if (!queued) queued = { hash, base: get().messages[hash], view: get().messages[hash], events: [] };
    queued.events.push(event);
    queued.view = next;
    if (frameAsked) return;
    frameAsked = true;
    nextFrame(() => {
      frameAsked = false;
      flushQueued();
    });
  }

  // Leaving a chat ends its sending and streaming; the answers keep their last state.
  let openChat = get().group_id;
  chat.store.subscribe((state) => {
    if (state.group_id === openChat) return;
    openChat = state.group_id;
    queued = null;
    endWork({ ...IDLE_SEND_FLAGS });
    deps.files.clearFilesAndQueue();
    for (const hash of retries.keys()) if (!get().messages[hash]) retries.delete(hash);
  });

  /** Ends the running send and stream quietly (no answer is marked) and idles the flags. */
  function endWork(idle: Partial<SendFlags>) {
    sendController?.abort();
    sendController = null;
    const running = stream;
    stream = null;
    running?.controller.abort();
    cancelGrace();
    draining = false;
    set(idle);
    settleIdle();
  }

  function clearComposer() {
    chat.exitSelectionMode();
    chat.resetComposerChoices();
    deps.files.clearFilesAndQueue();
  }

  function queuedBlock(item: QueueItem): Block {
    const hash = `queued-${item.id}`;
    return {
      message_hash: hash,
      question: { id: hash, role: 'user', message_hash: hash, message: item.text, created_at: item.queuedAt, optimisticStatus: 'queued', files: (item.files ?? []) as NonNullable<MessageRecord['files']> },
      answers: [],
    };
  }

  function removeFailedProvisional() {
    for (const hash of get().messageOrder) {
      const block = get().messages[hash];
      if (block?.question.optimisticStatus === 'failed') {
        chat.removeBlock(hash);
        retries.delete(hash);
      }
    }
  }

  /** The question before `hash`'s block that the service confirmed, where a resync starts from. */
  function questionBefore(hash: string): string | null {
    const order = get().messageOrder;
    for (let i = order.indexOf(hash) - 1; i >= 0; i -= 1) {
      const block = get().messages[order[i]!];
      if (!block || isProvisionalBlock(block) || isPlaceholderQuestion(block.question)) continue;
      const id = idText(block.question.id);
      if (id !== null) return id;
    }
    return null;
  }

  /** Takes the service's state of a block (GET /since after the question before it). */
  async function resyncBlock(chatId: string, hash: string): Promise<boolean> {
    try {
      const after = questionBefore(hash);
      const messages =
        after === null
          ? ((await deps.getChatGroup(chatId, { limit: 50 }, { skipErrorToast: true })).messages ?? [])
          : await deps.getChatGroupSince(chatId, after, { skipErrorToast: true });
      if (!isOpen(chatId)) return false;
      chat.handlerRequestMessages(messages);
      return true;
    } catch {
      return false;
    }
  }

  function updateAnswerById(uuid: string, change: (answer: MessageRecord) => MessageRecord) {
    for (const [hash, block] of Object.entries(get().messages)) {
      const answer = block.answers.find((a) => sameId(a.id, uuid));
      if (answer) chat.updateBlock(hash, (b) => ({ ...b, answers: b.answers.map((a) => (a === answer ? change(a) : a)) }));
    }
  }

  function runEffects(session: StreamSession, effects: AnswerEffect[]) {
    for (const effect of effects) {
      switch (effect.kind) {
        case 'bump':
          deps.groups.bumpGroupUpdatedAtIfNewer(session.chatId, effect.at ?? new Date(now()).toISOString());
          break;
        case 'status':
          deps.statusLines.apply(session.hash, effect.entry);
          break;
        case 'clear-status':
          deps.statusLines.clear(effect.networkResponseId);
          break;
        case 'local-start': {
          const block = get().messages[session.hash];
          const assistant = effect.answer.assistant;
          if (!block || !assistant) break;
          deps.localJobs.start({
            uuid: effect.uuid,
            modelId: effect.localModelId ?? localModelOf(assistant),
            blockKey: session.hash,
            question: isPlaceholderQuestion(block.question) ? '' : messageText(block.question),
            assistant,
            webSearch: effect.webSearch,
          });
          break;
        }
        case 'merge':
          chat.handlerRequestMessages(effect.messages);
          break;
        case 'profile':
          hooks.onUserProfileUpdate?.(effect.user);
          break;
        case 'notification':
          hooks.onNotification?.(effect.data);
          break;
      }
    }
  }

  function onStreamEvent(session: StreamSession, data: unknown) {
    if (stream !== session || !isOpen(session.chatId)) return;
    const event = readAnswerEvent(data);
    if (!event) return;
    const held = viewOf(session.hash);
    const { block, effects } = applyAnswerEvent(held ?? { message_hash: session.hash, question: { id: `placeholder-${session.hash}` }, answers: [] }, event);
    if (held && block !== held) queueEvent(session.hash, event, block);
    // Effects that read or change the chat see it with every event so far.
    if (effects.some((e) => e.kind === 'merge' || e.kind === 'local-start')) flushQueued();
    runEffects(session, effects);
    if (typeof event.raw.type !== 'string') return;
    // A finished block closes its stream a moment later, unless it needs the stream again meanwhile.
    if (!blockComplete(session.hash)) cancelGrace();
    else if (session.attempt && graceTimer === null) {
      const attempt = session.attempt;
      graceTimer = setTimeout(() => {
        graceTimer = null;
        attempt.abort();
      }, STREAM_GRACE_MS);
    }
  }

  function wait(ms: number, signal: AbortSignal): Promise<void> {
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, ms);
      signal.addEventListener('abort', () => (clearTimeout(timer), resolve()), { once: true });
    });
  }

  function settleIdle() {
    if (flag().sending || flag().streamFrozen) return;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const w of waiters) w();
  }

  /** Follows the answers of one block until they settle, the user stops, or the chat changes. */
  function runAnswerStream(chatId: string, hash: string): Promise<void> {
    const session: StreamSession = { chatId, hash, controller: new AbortController(), attempt: null, stopped: false, done: Promise.resolve() };
    stream = session;
    set({ streamFrozen: true, pendingStreamHash: hash });
    const live = () => stream === session && isOpen(chatId) && !session.controller.signal.aborted;

    session.done = (async () => {
      let failure: unknown = null;
      try {
        for (let attempt = 0; ; attempt += 1) {
          const connection = new AbortController();
          session.attempt = connection;
          const forward = () => connection.abort();
          session.controller.signal.addEventListener('abort', forward);
          try {
            await deps.streamAnswers(hash, connection.signal, (data) => onStreamEvent(session, data));
            failure = null;
          } catch (error) {
            failure = error;
          } finally {
            session.controller.signal.removeEventListener('abort', forward);
            session.attempt = null;
            cancelGrace();
            flushQueued();
          }
          if (!live()) return;
          if (blockComplete(hash)) break;
          await resyncBlock(chatId, hash);
          if (!live()) return;
          if (blockComplete(hash)) break;
          if (attempt >= reopenDelays.length) {
            const texts = deps.texts();
            const reason = failure ? (failure instanceof Error && failure.message === 'Unauthorized' ? 'Unauthorized' : texts.streamFailed) : texts.responseFailed;
            chat.updateBlock(hash, (b) => markCutAnswers(b, { interrupted: texts.interrupted, failed: reason }));
            break;
          }
          await wait(reopenDelays[attempt]!, session.controller.signal);
          if (!live()) return;
        }
        hooks.onStreamEnd?.();
      } finally {
        if (stream === session) {
          stream = null;
          cancelGrace();
          if (isOpen(chatId)) set({ streamFrozen: false, pendingStreamHash: null });
        }
        settleIdle();
        // Messages that waited for this stream go now.
        if (isOpen(chatId) && !session.stopped && deps.queue.getForChat(chatId).length > 0) void engine.drainSendQueue();
      }
    })();
    return session.done;
  }

  /** Starts the local answers of a send (web search off; with it on, the stream announces them). */
  function startLocalAnswers(messages: readonly MessageRecord[], blockKey: string, question: string) {
    for (const m of messages) {
      if (m.role !== 'assistant' || idText(m.id) === null) continue;
      const assistant = get().assistants.find((a) => sameId(a.id, m.assistant_id));
      const modelId = localModelOf(assistant);
      if (!assistant || modelId === null) continue;
      deps.localJobs.start({ uuid: String(m.id), modelId, blockKey, question, assistant });
    }
  }

  async function sendPrepared(p: PreparedSend, options: { draining: boolean }): Promise<Outcome> {
    const { chatId } = p;
    const controller = new AbortController();
    sendController = controller;
    set({ sendError: null });
    removeFailedProvisional();
    deps.statusLines.reset();
    set({ sending: true });
    provisionalCounter += 1;
    const hash = `optimistic-${provisionalCounter}`;
    chat.upsertLocalBlock({
      message_hash: hash,
      question: {
        id: hash,
        role: 'user',
        message_hash: hash,
        message: p.text,
        created_at: new Date(now()).toISOString(),
        optimisticStatus: 'sending',
        files: p.files as NonNullable<MessageRecord['files']>,
        selected_messages: p.quoted,
      },
      answers: [],
    });

    let result: SendResult;
    try {
      result = await deps.postSend(chatId, { ...p.body, supports_local_llm: deps.supportsLocalLlm() }, { signal: controller.signal });
    } catch (error) {
      if (sendController === controller) sendController = null;
      if (!isOpen(chatId)) return 'switched';
      const status = failureOf(error).status;
      if (isRequestCancelled(error)) {
        chat.removeBlock(hash);
        set({ sending: false });
        settleIdle();
        return 'cancelled';
      }
      if (noAnswer(error) || (options.draining && status !== null && status >= 500)) {
        // The service may have stored it: the queue sends it again under the same id.
        chat.removeBlock(hash);
        const item = deps.queue.enqueue({ id: p.body.client_message_id, chatGroupId: chatId, text: p.text, voiceId: p.voiceId, body: p.body, files: p.files });
        chat.upsertLocalBlock(queuedBlock(item));
        set({ sending: false });
        if (!options.draining) clearComposer();
        settleIdle();
        return 'queued';
      }
      // Refused for good: the message waits on screen for the user's retry, outside the queue.
      deps.queue.remove(p.body.client_message_id);
      chat.updateBlock(hash, (b) => ({ ...b, question: { ...b.question, optimisticStatus: 'failed' } }));
      retries.set(hash, p);
      set({ sending: false, sendError: failureText(error, deps.texts().error) });
      settleIdle();
      return 'failed';
    }
    if (sendController === controller) sendController = null;
    // Accepted: only now does the message leave the queue.
    deps.queue.remove(p.body.client_message_id);
    if (!isOpen(chatId)) return 'switched';

    if (result.kind === 'stored') {
      const target = result.messageHash;
      if (target !== null && target !== hash && !get().messages[target]) {
        const block = get().messages[hash];
        chat.removeBlock(hash);
        if (block) {
          const question: MessageRecord = { ...block.question, message_hash: target };
          delete question.optimisticStatus;
          if (result.userMessageId !== null) question.id = result.userMessageId;
          chat.upsertLocalBlock({ ...block, message_hash: target, question });
        }
      } else {
        chat.updateBlock(hash, (b) => {
          const question = { ...b.question };
          delete question.optimisticStatus;
          return { ...b, question };
        });
      }
      set({ sending: false });
      if (!options.draining) clearComposer();
      if (p.files.length > 0 || p.voiceId) {
        setTimeout(() => {
          if (isOpen(chatId)) void resyncBlock(chatId, target ?? hash);
        }, STORED_REFRESH_MS);
      }
      settleIdle();
      return 'accepted';
    }

    if (result.messages.length === 0) {
      chat.updateBlock(hash, (b) => {
        const question = { ...b.question };
        delete question.optimisticStatus;
        return { ...b, question };
      });
      set({ sending: false });
      if (!options.draining) clearComposer();
      settleIdle();
      return 'accepted';
    }

    const streamHash = result.messages[0]!.message_hash ?? hash;
    chat.removeBlock(hash);
    chat.handlerRequestMessages(result.messages);
    deps.groups.bumpGroupUpdatedAtIfNewer(chatId, new Date(now()).toISOString());
    set({ sending: false, streamFrozen: true, pendingStreamHash: streamHash });
    if (!options.draining) clearComposer();
    void deps.renameQuickChat?.(chatId, p.body.message);
    if (!p.body.web_search) startLocalAnswers(result.messages, streamHash, p.body.message);

    if (blockComplete(streamHash)) {
      set({ streamFrozen: false, pendingStreamHash: null });
      settleIdle();
      return 'accepted';
    }
    chat.updateBlock(streamHash, (b) => markAwaitingStream(b, (a) => deps.localJobs.isInFlight(String(a.id))));
    void runAnswerStream(chatId, streamHash);
    return 'streaming';
  }

  function prepareFromComposer(text: string, voiceId?: string): PreparedSend | null {
    const state = get();
    const chatId = state.group_id!;
    const files = deps.files.successfulFiles();
    const quoted = state.selectedMessageIds.flatMap((id) => {
      const found = findMessage({ messages: state.messages, messageOrder: state.messageOrder }, id);
      return found ? [found.record] : [];
    });
    const imageInvolved = isImageInvolved(deps.files.files().filter((f) => f.state === 'success').map((f) => f.type), quoted);
    const recipients = workOutRecipients({ text, assistants: state.assistants, messageType: state.messageType, imageInvolved, isMasterChat: state.isMasterChat });
    const body: PreparedSend['body'] = {
      message: recipients.message,
      message_type: recipients.messageType,
      web_search: state.webSearch,
      use_streaming: true,
      client_message_id: newQueueId(now()),
    };
    if (recipients.assistantIds.length > 0) body.assistant_ids = recipients.assistantIds;
    if (files.length > 0) body.file_ids = files.map((f) => String(f.id));
    const quotedIds = quoted.flatMap((m) => (idText(m.id) !== null ? [idText(m.id)!] : []));
    if (quotedIds.length > 0) body.selected_message_uuids = quotedIds;
    if (voiceId) body.voice = voiceId;
    return { chatId, body, text: text.trim(), voiceId, files, quoted };
  }

  const engine = {
    hooks,
    /** The engine's flags, read-only to everyone else. */
    flags: flags as ReadonlyStore<SendFlags>,

    /** Ends the open chat's send and stream without leaving it; a failure text shown stays. */
    abort(): void {
      flushQueued();
      endWork({ sending: false, streamFrozen: false, pendingStreamHash: null });
    },

    /**
     * Sends the composer's message. True when the service has it or the offline queue will send
     * it; false when nothing went out (nothing to send, busy, uploads running, refused).
     */
    async sendMessage(text: string, voiceId?: string): Promise<boolean> {
      const state = get();
      const trimmed = text.trim();
      if (trimmed === '' && deps.files.successfulFileIds().length === 0 && !voiceId) return false;
      if (state.group_id === null || busy()) return false;
      if (deps.files.hasLoading()) {
        set({ sendError: deps.texts().waitUploads });
        return false;
      }
      const prepared = prepareFromComposer(trimmed, voiceId);
      if (!prepared) return false;
      const outcome = await sendPrepared(prepared, { draining: false });
      return outcome === 'accepted' || outcome === 'streaming' || outcome === 'queued' || outcome === 'switched';
    },

    /** Sends the failed message again, as it was first sent. */
    async retryFailedSend(): Promise<boolean> {
      if (get().group_id === null || busy()) return false;
      const hash = get().messageOrder.find((h) => get().messages[h]?.question.optimisticStatus === 'failed');
      const prepared = hash ? retries.get(hash) : undefined;
      if (!hash || !prepared || prepared.chatId !== get().group_id) return false;
      chat.removeBlock(hash);
      retries.delete(hash);
      const outcome = await sendPrepared(prepared, { draining: false });
      return outcome !== 'failed' && outcome !== 'cancelled';
    },

    dismissSendError(): void {
      set({ sendError: null });
    },

    /** Stops the answers: local generations end with what they wrote; nothing is reconciled. */
    stopStream(): void {
      const localIds = Object.values(get().messages).flatMap((b) => b.answers.map((a) => idText(a.id)).filter((id): id is string => id !== null));
      deps.localJobs.stop(localIds);
      const session = stream;
      flushQueued();
      if (session) {
        // Local answers the service has not handed to this page yet would stay open for ever.
        for (const answer of viewOf(session.hash)?.answers ?? []) {
          const id = idText(answer.id);
          if (id !== null && isPendingAnswer(answer) && answer.stream_complete_received !== true && localModelOf(answer.assistant) !== null) {
            deps.localJobs.endUnstarted(id);
          }
        }
        session.stopped = true;
        session.controller.abort();
        chat.updateBlock(session.hash, markStopped);
      }
      sendController?.abort();
      sendController = null;
      stream = null;
      cancelGrace();
      set({ streamFrozen: false, pendingStreamHash: null, sending: false });
      settleIdle();
    },

    async regenerateAnswer(answerId: string): Promise<boolean> {
      const chatId = get().group_id;
      if (chatId === null || busy()) return false;
      const controller = new AbortController();
      sendController = controller;
      deps.statusLines.reset();
      set({ sending: true, sendError: null });
      let record: MessageRecord;
      try {
        record = await deps.regenerateAnswer(answerId, { signal: controller.signal });
      } catch (error) {
        return regenFailed(chatId, controller, error);
      }
      if (sendController === controller) sendController = null;
      if (!isOpen(chatId)) return false;
      const hash = record.message_hash!;
      // The new answer starts empty: nothing of the old text, error or stop mark stays.
      chat.handlerRequestMessages([freshAnswer(record)]);
      set({ sending: false, streamFrozen: true, pendingStreamHash: hash });
      chat.updateBlock(hash, (b) => ({ ...b, answers: b.answers.map((a) => (sameId(a.id, record.id) ? { ...a, stream_complete_received: false } : a)) }));
      return followRegenerated(chatId, hash);
    },

    async regenerateAnswersForUserMessage(messageId: string, blockHash: string, assistantIds: readonly string[] = []): Promise<boolean> {
      const chatId = get().group_id;
      if (chatId === null || busy()) return false;
      const controller = new AbortController();
      sendController = controller;
      deps.statusLines.reset();
      set({ sending: true, sendError: null });
      let records: MessageRecord[];
      try {
        records = await deps.regenerateUserMessage(messageId, assistantIds, { signal: controller.signal });
      } catch (error) {
        return regenFailed(chatId, controller, error);
      }
      if (sendController === controller) sendController = null;
      if (!isOpen(chatId)) return false;
      chat.handlerRequestMessages(records.map(freshAnswer));
      set({ sending: false, streamFrozen: true, pendingStreamHash: blockHash });
      chat.updateBlock(blockHash, (b) => markAwaitingStream(b, (a) => deps.localJobs.isInFlight(String(a.id))));
      return followRegenerated(chatId, blockHash);
    },

    /** Shows the open chat's queued messages as waiting blocks. */
    injectQueuedMessages(chatId: string): void {
      if (!isOpen(chatId)) return;
      for (const item of deps.queue.getForChat(chatId)) {
        const block = queuedBlock(item);
        if (!get().messages[block.message_hash]) chat.upsertLocalBlock(block);
      }
    },

    /**
     * Sends the open chat's queued messages in order, only while nothing else runs. An item leaves
     * the queue only when the service accepted it; the composer is never read or cleared.
     */
    async drainSendQueue(): Promise<void> {
      const chatId = get().group_id;
      if (draining || chatId === null || busy()) return;
      draining = true;
      try {
        for (const item of deps.queue.getForChat(chatId)) {
          if (!isOpen(chatId) || busy() || !draining) break;
          chat.removeBlock(`queued-${item.id}`);
          const outcome = await sendPrepared(
            { chatId, body: item.body, text: item.text, voiceId: item.voiceId, files: (item.files ?? []) as UserFileRecord[], quoted: [] },
            { draining: true },
          );
          // A stream now runs (the rest follow when it ends), or the service cannot be reached.
          if (outcome !== 'accepted' && outcome !== 'failed') break;
        }
      } finally {
        draining = false;
      }
    },

    /**
     * Back from the background: a stream still open needs nothing. Otherwise the service's state
     * of the newest block with pending answers is fetched, and its stream reopened when answers
     * are still pending.
     */
    async resumePendingAnswers(): Promise<void> {
      const chatId = get().group_id;
      if (chatId === null || stream !== null || busy()) return;
      const order = get().messageOrder;
      const hash = [...order].reverse().find((h) => get().messages[h]?.answers.some((a) => isPendingAnswer(a) && !deps.localJobs.isInFlight(String(a.id))));
      if (!hash) return;
      await resyncBlock(chatId, hash);
      if (!isOpen(chatId) || stream !== null || busy() || blockComplete(hash)) return;
      chat.updateBlock(hash, (b) => markAwaitingStream(b, (a) => deps.localJobs.isInFlight(String(a.id)) || !isPendingAnswer(a)));
      if (blockComplete(hash)) return;
      await runAnswerStream(chatId, hash);
    },

    /** Settles when no send and no stream runs (tests, benchmarks). */
    whenIdle(): Promise<void> {
      if (!flag().sending && !flag().streamFrozen) return Promise.resolve();
      return new Promise((resolve) => idleWaiters.push(resolve));
    },

    updateAnswerById,
  };

  function regenFailed(chatId: string, controller: AbortController, error: unknown): false {
    if (sendController === controller) sendController = null;
    if (!isOpen(chatId)) return false;
    set({ sending: false, ...(isRequestCancelled(error) ? {} : { sendError: failureText(error, deps.texts().error) }) });
    settleIdle();
    return false;
  }

  function followRegenerated(chatId: string, hash: string): true {
    if (blockComplete(hash)) {
      set({ streamFrozen: false, pendingStreamHash: null });
      settleIdle();
    } else {
      void runAnswerStream(chatId, hash);
    }
    return true;
  }

  chat.attachSender(engine);
  deps.queue.registerDrainCallback(() => void engine.drainSendQueue());
  chat.subscribeChatOpened((chatId) => {
    engine.injectQueuedMessages(chatId);
    void engine.drainSendQueue();
  });
  return engine;
}

export type SendEngine = ReturnType<typeof createSendEngine>;
