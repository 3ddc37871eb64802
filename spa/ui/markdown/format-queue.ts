import type { Root } from 'hast';

/** What the page asks the formatting worker, and what it answers (`tree` null when parsing threw). */
export interface FormatRequest {
  id: number;
  text: string;
  footnoteLabel: string;
}
export interface FormatReply {
  id: number;
  tree: Root | null;
}

/** A text's formatted tree, or word that it could not be formatted within the budget. */
export type Formatted = { tree: Root } | { tree: null };

/** The part of a worker the queue uses; tests hand in their own. */
export interface FormatWorker {
  postMessage(request: FormatRequest): void;
  onmessage: ((event: MessageEvent<FormatReply>) => void) | null;
  /** The worker's script failed to load or run: the text it had shows as text at once. */
  onerror: ((event: ErrorEvent) => void) | null;
  terminate(): void;
}

/**
 * How long one text may keep the worker busy. Ordinary answers of a hundred kilobytes take a small
 * part of it even on a loaded machine; texts built to make the parser go quadratic take minutes.
 */
const DEFAULT_BUDGET_MS = 3000;
/** Formatted trees kept for texts shown again (a chat reopened, a message scrolled back into view). */
const CACHE_ENTRIES = 200;

function browserWorker(): FormatWorker | null {
  if (typeof Worker === 'undefined') return null;
  // A file of its own next to the page's scripts: the page policy allows scripts from the page's origin only.
  return new Worker(new URL('./markdown.worker.ts', import.meta.url), { type: 'module', name: 'markdown' });
}

let createWorker: () => FormatWorker | null = browserWorker;
let budgetMs = DEFAULT_BUDGET_MS;

/** For tests: the worker to use instead of the page's, and its budget. */
export function setFormatWorker(factory: () => FormatWorker | null, budget: number = DEFAULT_BUDGET_MS): void {
  createWorker = factory;
  budgetMs = budget;
  resetFormatQueue();
}

interface Job {
  key: string;
  text: string;
  footnoteLabel: string;
  waiting: Set<(result: Formatted) => void>;
}

const cache = new Map<string, Formatted>();
const queue: Job[] = [];
const jobs = new Map<string, Job>();
let worker: FormatWorker | null = null;
let running: { id: number; job: Job; timer: ReturnType<typeof setTimeout> } | null = null;
let nextId = 1;

const keyOf = (text: string, footnoteLabel: string) => `${footnoteLabel}\u0000${text}`;

function remember(key: string, result: Formatted) {
  cache.delete(key);
  cache.set(key, result);
  if (cache.size > CACHE_ENTRIES) cache.delete(cache.keys().next().value as string);
}

/** The result formatted before, if any; a hit counts as recent use. */
export function formattedBefore(text: string, footnoteLabel: string): Formatted | undefined {
  const key = keyOf(text, footnoteLabel);
  const hit = cache.get(key);
  if (hit !== undefined) remember(key, hit);
  return hit;
}

function finish(job: Job, result: Formatted) {
  remember(job.key, result);
  jobs.delete(job.key);
  for (const notify of job.waiting) notify(result);
}

function startNext() {
  if (running !== null) return;
  let job = queue.shift();
  // Texts nobody waits for any more (a streamed answer grew past them) are skipped.
  while (job !== undefined && job.waiting.size === 0) {
    jobs.delete(job.key);
    job = queue.shift();
  }
  if (job === undefined) return;
  if (worker === null) {
    try {
      worker = createWorker();
    } catch {
      worker = null;
    }
    if (worker === null) {
      // No worker in this page: long texts stay text rather than stall it.
      finish(job, { tree: null });
      startNext();
      return;
    }
    worker.onmessage = (event) => {
      if (running === null || event.data.id !== running.id) return;
      clearTimeout(running.timer);
      const done = running.job;
      running = null;
      finish(done, { tree: event.data.tree });
      startNext();
    };
  }
  const id = nextId++;
  const giveUp = () => {
    clearTimeout(timer);
    // The worker is stuck in this text (or broken): stop it; the next text gets a fresh one.
    worker?.terminate();
    worker = null;
    running = null;
    finish(job, { tree: null });
    startNext();
  };
  const timer = setTimeout(giveUp, budgetMs);
  worker.onerror = giveUp;
  running = { id, job, timer };
  worker.postMessage({ id, text: job.text, footnoteLabel: job.footnoteLabel });
}

/**
 * Formats `text` in the worker, one text at a time, and calls `done` with the result unless the
 * returned function was called first (the message left the screen or its text changed).
 */
export function formatInWorker(text: string, footnoteLabel: string, done: (result: Formatted) => void): () => void {
  const key = keyOf(text, footnoteLabel);
  let job = jobs.get(key);
  if (job === undefined) {
    job = { key, text, footnoteLabel, waiting: new Set() };
    jobs.set(key, job);
    queue.push(job);
  }
  const waiting = job.waiting;
  const notify = (result: Formatted) => done(result);
  waiting.add(notify);
  startNext();
  return () => waiting.delete(notify);
}

/** Forgets every result and stops the worker (tests). */
export function resetFormatQueue(): void {
  if (running !== null) clearTimeout(running.timer);
  running = null;
  worker?.terminate();
  worker = null;
  queue.length = 0;
  jobs.clear();
  cache.clear();
}
