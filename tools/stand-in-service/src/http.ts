import type { Context } from 'hono';
import type { Store, User } from './store.ts';
import type { Faults } from './faults.ts';
import type { Options } from './options.ts';
import type { ChatStore } from './chat/chats.ts';
import type { Generation } from './chat/generation.ts';
import type { Presenter } from './chat/present.ts';
import type { Announcer } from './chat/announce.ts';
import type { EventLog } from './chat/events.ts';
import type { People } from './chat/people.ts';

/** What every route module gets. */
export interface Deps {
  options: Options;
  store: Store;
  faults: Faults;
  chats: ChatStore;
  present: Presenter;
  generation: Generation;
  people: People;
  events: EventLog;
  announce: Announcer;
  /** chat id → invited user id → inviting user id */
  chatInvites: Map<string, Map<number, number>>;
  /** Back to the seeded state: accounts, chats, running answers, fault switches. */
  reset: () => void;
  /** The stand-in's own origin, "http://127.0.0.1:PORT", known once it listens. */
  apiOrigin: () => string;
  /** Origin of the client pages that mail links and e-mail verification lead to. */
  clientOrigin: () => string;
}

export type Env = { Variables: { user: User; sessionId: string } };

/** A JSON body as an object; anything else (no body, broken JSON, an array) reads as empty. */
export async function jsonBody(c: Context): Promise<Record<string, unknown>> {
  try {
    const body: unknown = await c.req.json();
    return typeof body === 'object' && body !== null && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The answer of a failed validation: a readable `message` and the per-field `errors`. */
export function invalid(c: Context, errors: Record<string, string[]>) {
  const first = Object.values(errors)[0]?.[0] ?? 'The given data was invalid.';
  return c.json({ message: first, errors }, 422);
}

export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
export const MIN_PASSWORD_LENGTH = 8;

/** A whole number from a query value, or undefined when absent; NaN marks a value that is not one. */
export function queryInt(value: string | undefined): number | undefined {
  if (value === undefined || value === '') return undefined;
  return /^\d+$/.test(value) ? Number(value) : Number.NaN;
}

export function notFound(c: Context, what = 'Not found') {
  return c.json({ message: what }, 404);
}
