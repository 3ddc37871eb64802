/**
 * Produces the assistants' answers. Each answer is a job that runs whether or not anybody watches
 * its answer stream; the job writes the answer record as it goes and tells the streams of its block
 * what happened. What a job does is decided by the assistant's model ("echo", "markdown", "slow",
 * "broken", "silent", "thinker"; other service models answer like "echo"); answers of local
 * assistants are written by the desktop client and only announced here.
 */
import { setTimeout as sleep } from 'node:timers/promises';
import type { ChatStore } from './chats.ts';
import { type Answer, type Assistant, type Block, type Chat, isPending } from './model.ts';
import { MARKDOWN_ANSWER } from './seed.ts';

export interface StreamEvent {
  type: string;
  data: unknown;
}
/** An event of the block, or 'end' once none of its answers is pending any more. */
export type BlockListener = (event: StreamEvent | 'end') => void;

export interface GenerationSettings {
  /** Pause before each streamed piece of Echo, Markdown, Slow, Broken and Thinker. */
  wordMs: number;
  /** How long Slow waits before it starts. */
  slowDelayMs: number;
  /** Pause after each status line of Thinker, and before a "local_llm_start". */
  statusMs: number;
  /** Keep-alive interval of the answer streams. */
  heartbeatMs: number;
}

export const DEFAULT_GENERATION: GenerationSettings = { wordMs: 30, slowDelayMs: 5000, statusMs: 400, heartbeatMs: 15_000 };

export const BROKEN_MESSAGE = 'The model provider failed mid-answer.';
export const LOCAL_ONLY_MESSAGE = 'This assistant runs on a local model: open the chat in the Quorble desktop program to get its answer.';
export const THINKER_CITATIONS = [
  { title: 'Quorble documentation', url: 'https://example.com/quorble/docs' },
  { title: 'A second source', url: 'https://example.com/source-two' },
];
const BROKEN_PIECES = 3;
const MARKDOWN_PIECE_WORDS = 4;

export interface StartContext {
  supportsLocal: boolean;
  webSearch: boolean;
  /** Regenerated local answers are always announced with "local_llm_start": the client starts them from it. */
  regenerate: boolean;
}

function words(text: string): string[] {
  return text.match(/\S+\s*/g) ?? [];
}

/** What one running job may do to its answer. */
class Job {
  constructor(
    private readonly generation: Generation,
    readonly chat: Chat,
    readonly block: Block,
    readonly answer: Answer,
    readonly signal: AbortSignal,
  ) {}

  get settings() {
    return this.generation.settings;
  }

  private emit(type: string, data: unknown) {
    this.generation.emit(this.block.hash, { type, data });
  }

  async wait(ms: number): Promise<void> {
    await sleep(ms, undefined, { signal: this.signal });
    await this.generation.whilePaused(this.signal);
  }

  begin(): void {
    this.answer.state = 'in_progress';
    this.emit('network_response', [{ id: this.answer.id, uuid: this.answer.id, network_response_id: this.answer.networkResponseId, status: { sys_name: 'in_progress' } }]);
  }

  status(statusType: string, description: string, durationSeconds = 0): void {
    this.emit('ai_status_update', {
      network_response_id: this.answer.networkResponseId,
      status_type: statusType,
      description,
      duration_seconds: durationSeconds,
      timestamp: new Date(this.generation.chats.now()).toISOString(),
    });
  }

  chunk(piece: string): void {
    this.answer.text += piece;
    this.emit('stream_chunk', { network_response_id: this.answer.networkResponseId, delta: piece });
  }

  async stream(pieces: string[]): Promise<void> {
    for (const piece of pieces) {
      await this.wait(this.settings.wordMs);
      this.chunk(piece);
    }
  }

  complete(citations: Answer['citations'] = []): void {
    this.answer.state = 'success';
    this.answer.citations = citations;
    this.generation.chats.touch(this.chat);
    this.emit('stream_complete', {
      network_response_id: this.answer.networkResponseId,
      full_response: this.answer.text,
      files: [],
      citations,
    });
    this.generation.endIfDone(this.block);
  }

  fail(message: string): void {
    this.answer.state = 'error';
    this.answer.errorType = 'api_provider_error';
    this.answer.errorMessage = message;
    this.generation.chats.touch(this.chat);
    this.emit('stream_error', { network_response_id: this.answer.networkResponseId, message });
    this.generation.endIfDone(this.block);
  }

  /** The question back, or a word about its absence when only files were sent. */
  echoPieces(): string[] {
    return words(this.block.question.text.trim() || '(a message without text)');
  }
}

type Script = (job: Job) => Promise<void>;

const SCRIPTS: Record<string, Script> = {
  async echo(job) {
    await job.stream(job.echoPieces());
    job.complete();
  },
  async markdown(job) {
    const all = words(MARKDOWN_ANSWER);
    const pieces: string[] = [];
    for (let i = 0; i < all.length; i += MARKDOWN_PIECE_WORDS) pieces.push(all.slice(i, i + MARKDOWN_PIECE_WORDS).join(''));
    await job.stream(pieces);
    job.complete();
  },
  async slow(job) {
    job.status('thinking', 'Taking my time');
    await job.wait(job.settings.slowDelayMs);
    await job.stream(job.echoPieces());
    job.complete();
  },
  async broken(job) {
    await job.stream(job.echoPieces().slice(0, BROKEN_PIECES));
    job.fail(BROKEN_MESSAGE);
  },
  async silent() {
    // Starts and never finishes: the answer stays "in_progress" until it is regenerated or the chat reset.
  },
  async thinker(job) {
    job.status('thinking', 'Reading your question');
    await job.wait(job.settings.statusMs);
    job.status('web_search', 'Looking for sources');
    await job.wait(job.settings.statusMs);
    job.status('thinking', 'Thought for 2 s', 2);
    await job.stream(words(`Here is what I found about: ${job.block.question.text.trim()}`));
    job.status('complete', '');
    job.complete(THINKER_CITATIONS);
  },
};

export class Generation {
  settings: GenerationSettings = { ...DEFAULT_GENERATION };
  private listeners = new Map<string, Set<BlockListener>>();
  private jobs = new Map<string, AbortController>();
  private running = new Set<Promise<void>>();
  private gate: { opened: Promise<void>; open: () => void } | null = null;

  constructor(readonly chats: ChatStore) {}

  get paused(): boolean {
    return this.gate !== null;
  }

  /** Holds every answer before its next step until `resume`: tests attach streams mid-answer this way. */
  pause(): void {
    if (this.gate) return;
    let open = () => {};
    const opened = new Promise<void>((resolve) => (open = resolve));
    this.gate = { opened, open };
  }

  resume(): void {
    this.gate?.open();
    this.gate = null;
  }

  async whilePaused(signal: AbortSignal): Promise<void> {
    while (this.gate) {
      const gate = this.gate;
      await new Promise<void>((resolve, reject) => {
        const abort = () => reject(signal.reason);
        if (signal.aborted) return abort();
        signal.addEventListener('abort', abort, { once: true });
        void gate.opened.then(() => {
          signal.removeEventListener('abort', abort);
          resolve();
        });
      });
    }
  }

  subscribe(hash: string, listener: BlockListener): () => void {
    let set = this.listeners.get(hash);
    if (!set) this.listeners.set(hash, (set = new Set()));
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0 && this.listeners.get(hash) === set) this.listeners.delete(hash);
    };
  }

  emit(hash: string, event: StreamEvent | 'end'): void {
    for (const listener of [...(this.listeners.get(hash) ?? [])]) listener(event);
  }

  endIfDone(block: Block): void {
    if (!block.answers.some(isPending)) this.emit(block.hash, 'end');
  }

  /** Starts producing the answer and returns at once. */
  start(chat: Chat, block: Block, answer: Answer, assistant: Assistant, context: StartContext): void {
    const localModelId = assistant.settings.local_model_id;
    if (localModelId) {
      this.startLocal(chat, block, answer, localModelId, context);
      return;
    }
    const script = SCRIPTS[assistant.settings.model] ?? SCRIPTS.echo!;
    this.run(chat, block, answer, async (job) => {
      job.begin();
      await script(job);
    });
  }

  private startLocal(chat: Chat, block: Block, answer: Answer, localModelId: string, context: StartContext): void {
    if (!context.supportsLocal) {
      answer.state = 'error';
      answer.errorType = 'local_llm_error';
      answer.errorMessage = LOCAL_ONLY_MESSAGE;
      return;
    }
    // The client starts the job from the send's answer itself, unless the service searched the web first.
    if (!context.webSearch && !context.regenerate) return;
    this.run(chat, block, answer, async (job) => {
      const payload: Record<string, unknown> = { network_response_id: answer.networkResponseId, uuid: answer.id, local_model_id: localModelId };
      if (context.webSearch) {
        job.status('web_search', 'Searching the web');
        await job.wait(job.settings.statusMs);
        payload.web_search = {
          summary: `Search results for "${block.question.text.trim()}": the stand-in found two pages.`,
          citations: THINKER_CITATIONS,
        };
      }
      answer.localStart = payload;
      this.emit(block.hash, { type: 'local_llm_start', data: payload });
    });
  }

  private run(chat: Chat, block: Block, answer: Answer, body: (job: Job) => Promise<void>): void {
    this.cancel(answer.id);
    const controller = new AbortController();
    this.jobs.set(answer.id, controller);
    const job = new Job(this, chat, block, answer, controller.signal);
    const running: Promise<void> = body(job)
      .catch((error: unknown) => {
        if (!controller.signal.aborted) console.error(`stand-in answer ${answer.id} failed:`, error);
      })
      .finally(() => {
        if (this.jobs.get(answer.id) === controller) this.jobs.delete(answer.id);
        this.running.delete(running);
      });
    this.running.add(running);
  }

  /** Records the answer that a desktop client produced with a local model. */
  completeLocal(chat: Chat, block: Block, answer: Answer, outcome: { response: string; error: string | null }): void {
    this.cancel(answer.id);
    answer.text = outcome.response;
    if (outcome.error) {
      answer.state = 'error';
      answer.errorType = 'local_llm_error';
      answer.errorMessage = outcome.error;
    } else {
      answer.state = 'success';
    }
    this.chats.touch(chat);
    const id = answer.networkResponseId;
    this.emit(
      block.hash,
      outcome.error
        ? { type: 'network_response', data: [{ id: answer.id, uuid: answer.id, network_response_id: id, status: { sys_name: 'error' }, error_type: 'local_llm_error', error_message: outcome.error }] }
        : { type: 'stream_complete', data: { network_response_id: id, full_response: answer.text, files: [], citations: [] } },
    );
    this.endIfDone(block);
  }

  /** What a stream that attaches now must be told first: the answers as they stand. */
  replay(block: Block): StreamEvent[] {
    const events: StreamEvent[] = [];
    for (const a of block.answers) {
      const id = a.networkResponseId;
      if (a.state === 'success') {
        events.push({ type: 'stream_complete', data: { network_response_id: id, full_response: a.text, files: [], citations: a.citations } });
        continue;
      }
      if (a.text) events.push({ type: 'stream_chunk', data: { network_response_id: id, delta: a.text } });
      if (a.state === 'error') {
        events.push({ type: 'network_response', data: [{ id: a.id, uuid: a.id, network_response_id: id, status: { sys_name: 'error' }, error_type: a.errorType, error_message: a.errorMessage }] });
      } else if (a.localStart) {
        events.push({ type: 'local_llm_start', data: a.localStart });
      }
    }
    return events;
  }

  cancel(answerId: string): void {
    this.jobs.get(answerId)?.abort();
    this.jobs.delete(answerId);
  }

  cancelChat(chat: Chat): void {
    for (const block of chat.blocks) {
      for (const answer of block.answers) this.cancel(answer.id);
      this.emit(block.hash, 'end');
    }
  }

  /** Resolves once no job is running (a Silent answer's job ends at once; its answer stays pending). Not while paused. */
  async whenIdle(): Promise<void> {
    while (this.running.size > 0) await Promise.all([...this.running]);
  }

  reset(): void {
    for (const controller of this.jobs.values()) controller.abort();
    this.jobs.clear();
    for (const hash of [...this.listeners.keys()]) this.emit(hash, 'end');
    this.listeners.clear();
    this.resume();
    this.settings = { ...DEFAULT_GENERATION };
  }
}
