/**
 * Failures, delays and held answers that tests switch on through /__control, plus the log of
 * requests that tests read to see what the client actually sent.
 */
import type { MiddlewareHandler } from 'hono';

export interface FaultRule {
  /** Exact request path, e.g. "/app/api/auth/refresh-token". */
  path: string;
  /** Only this method; any method when absent. */
  method?: string;
  /** Answer with this status instead of running the route. */
  status?: number;
  /** Body of that answer; a `message` naming the injected failure when absent. */
  body?: unknown;
  /** Wait this long before answering (with the failure, or with the real answer). */
  delayMs?: number;
  /** Keep the request waiting until POST /__control/release names its path. */
  hold?: boolean;
  /** How many requests the rule applies to; 0 means until reset. */
  times: number;
}

export interface LoggedRequest {
  method: string;
  path: string;
  status: number;
  /** Whether an Authorization header came along (never the token itself). */
  authorization: boolean;
  done: boolean;
}

const MAX_LOG = 500;

export const STREAM_FAULT_MODES = ['drop', 'end-early', 'unauthorized', 'http-401', 'http-500'] as const;
export type StreamFaultMode = (typeof STREAM_FAULT_MODES)[number];

/** What the next answer streams do wrong: cut the connection, end cleanly, or refuse. */
export interface StreamFault {
  mode: StreamFaultMode;
  /** Data events written before the fault strikes (the "http-" modes refuse at once). */
  afterEvents: number;
  times: number;
}

/** A send that is stored, then answered only after `delayMs`: the client may have given up by then. */
interface SendDelay {
  delayMs: number;
  times: number;
}

function takeCounted<T extends { times: number }>(list: T[]): T | undefined {
  const item = list[0];
  if (item && item.times > 0 && --item.times === 0) list.shift();
  return item;
}

export class Faults {
  private rules: FaultRule[] = [];
  private held: { path: string; release: () => void }[] = [];
  log: LoggedRequest[] = [];
  private streamFaults: StreamFault[] = [];
  private sendDelays: SendDelay[] = [];

  addStreamFault(fault: StreamFault): void {
    this.streamFaults.push(fault);
  }

  takeStreamFault(): StreamFault | undefined {
    return takeCounted(this.streamFaults);
  }

  addSendDelay(delay: SendDelay): void {
    this.sendDelays.push(delay);
  }

  takeSendDelay(): number {
    return takeCounted(this.sendDelays)?.delayMs ?? 0;
  }

  add(rule: FaultRule): void {
    this.rules.push(rule);
  }

  /** Lets held requests go on; all of them when no path is given. Returns how many went. */
  release(path?: string): number {
    const going = this.held.filter((h) => path === undefined || h.path === path);
    this.held = this.held.filter((h) => !going.includes(h));
    for (const h of going) h.release();
    return going.length;
  }

  heldCount(path?: string): number {
    return this.held.filter((h) => path === undefined || h.path === path).length;
  }

  reset(): void {
    this.rules = [];
    this.streamFaults = [];
    this.sendDelays = [];
    this.release();
    this.log = [];
  }

  private take(method: string, path: string): FaultRule | undefined {
    const index = this.rules.findIndex((r) => r.path === path && (!r.method || r.method.toUpperCase() === method));
    const rule = this.rules[index];
    if (!rule) return undefined;
    if (rule.times > 0 && --rule.times === 0) this.rules.splice(index, 1);
    return rule;
  }

  middleware(): MiddlewareHandler {
    return async (c, next) => {
      if (c.req.method === 'OPTIONS' || c.req.path.startsWith('/__control')) return next();
      const entry: LoggedRequest = {
        method: c.req.method,
        path: c.req.path,
        status: 0,
        authorization: Boolean(c.req.header('authorization')),
        done: false,
      };
      this.log.push(entry);
      if (this.log.length > MAX_LOG) this.log.shift();

      const rule = this.take(c.req.method, c.req.path);
      if (rule?.hold) await new Promise<void>((release) => this.held.push({ path: rule.path, release }));
      if (rule?.delayMs) await new Promise((wake) => setTimeout(wake, rule.delayMs));
      if (rule?.status) {
        c.res = c.json(rule.body ?? { message: `Injected failure ${rule.status}` }, rule.status as 400);
      } else {
        await next();
      }
      entry.status = c.res.status;
      entry.done = true;
    };
  }
}
