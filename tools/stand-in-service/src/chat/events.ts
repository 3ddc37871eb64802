/**
 * The per-user log of global events and the open global streams. Every event gets the next id of
 * one increasing counter and is kept, so a stream that comes back with `last_event_id` gets what it
 * missed. Tests change how events are framed on the wire, pause the streams, or cut them all.
 */

export const FRAMINGS = ['standard', 'id-after-data', 'split-writes', 'multi-line', 'crlf'] as const;
export type Framing = (typeof FRAMINGS)[number];

export interface LoggedEvent {
  id: number;
  /** The event object, or a text written as it is (for malformed data). */
  payload: unknown;
  raw: boolean;
}

/** One open stream: what it needs from the log. */
export interface GlobalConnection {
  userId: number;
  deliver(event: LoggedEvent): void;
  /** Cut the connection without ending it cleanly. */
  drop(): void;
  /** Stalled writes go out now. */
  resume(): void;
}

export interface GlobalStreamSettings {
  keepAliveMs: number;
  framing: Framing;
}

export const DEFAULT_GLOBAL_STREAM: GlobalStreamSettings = { keepAliveMs: 5000, framing: 'standard' };
const MAX_EVENTS_PER_USER = 20_000;

/** The text of one event on the wire, in pieces that must go out as separate writes. */
export function frame(id: number | null, payload: unknown, raw: boolean, framing: Framing): string[] {
  const data = raw ? String(payload) : JSON.stringify(payload, null, framing === 'multi-line' ? 2 : undefined);
  const dataLines = data.split('\n').map((line) => `data: ${line}`);
  const idLines = id === null ? [] : [`id: ${id}`];
  const lines = framing === 'id-after-data' ? [...dataLines, ...idLines] : [...idLines, ...dataLines];
  const eol = framing === 'crlf' ? '\r\n' : '\n';
  const text = lines.join(eol) + eol + eol;
  if (framing !== 'split-writes') return [text];
  // Cut inside the id line and inside the data, so that neither arrives whole in one write.
  const cuts = [Math.min(3, text.length), Math.floor(text.length / 2)];
  return [text.slice(0, cuts[0]), text.slice(cuts[0], cuts[1]), text.slice(cuts[1])].filter(Boolean);
}

export class EventLog {
  settings: GlobalStreamSettings = { ...DEFAULT_GLOBAL_STREAM };
  stalledUntil = 0;
  private logs = new Map<number, LoggedEvent[]>();
  private nextId = 1;
  private connections = new Set<GlobalConnection>();
  private stallTimer: NodeJS.Timeout | undefined;

  constructor(private readonly now: () => number = Date.now) {}

  publish(userId: number, payload: unknown, raw = false): LoggedEvent {
    const event: LoggedEvent = { id: this.nextId++, payload, raw };
    let log = this.logs.get(userId);
    if (!log) this.logs.set(userId, (log = []));
    log.push(event);
    if (log.length > MAX_EVENTS_PER_USER) log.splice(0, log.length - MAX_EVENTS_PER_USER);
    for (const connection of this.connections) if (connection.userId === userId) connection.deliver(event);
    return event;
  }

  /** The user's events after `lastId`, oldest first. */
  since(userId: number, lastId: number): LoggedEvent[] {
    const log = this.logs.get(userId) ?? [];
    return log.filter((e) => e.id > lastId);
  }

  events(userId: number): LoggedEvent[] {
    return this.logs.get(userId) ?? [];
  }

  add(connection: GlobalConnection): () => void {
    this.connections.add(connection);
    return () => this.connections.delete(connection);
  }

  openCount(userId?: number): number {
    return [...this.connections].filter((c) => userId === undefined || c.userId === userId).length;
  }

  isStalled(): boolean {
    return this.stalledUntil > this.now();
  }

  /** No stream writes anything (events wait, keep-alives are skipped) for `ms`; 0 ends a stall now. */
  stall(ms: number): void {
    clearTimeout(this.stallTimer);
    const resume = () => {
      this.stalledUntil = 0;
      for (const connection of this.connections) connection.resume();
    };
    if (ms <= 0) return resume();
    this.stalledUntil = this.now() + ms;
    this.stallTimer = setTimeout(resume, ms);
  }

  dropAll(): number {
    const all = [...this.connections];
    for (const connection of all) connection.drop();
    return all.length;
  }

  reset(): void {
    this.dropAll();
    clearTimeout(this.stallTimer);
    this.stalledUntil = 0;
    this.logs.clear();
    this.nextId = 1;
    this.settings = { ...DEFAULT_GLOBAL_STREAM };
  }
}
