/**
 * The send engine's flags: whether a send or an answer stream runs in the open chat and what the
 * last send failed with. The engine owns and alone writes them; the open chat reads them through
 * the `SendPort` the engine attaches and composes them with its own state for the screens.
 */
import { createStore, type StoreApi } from 'zustand/vanilla';

export interface SendFlags {
  /** A send or regeneration request is under way. */
  sending: boolean;
  /** An answer stream runs; nothing else may send meanwhile. */
  streamFrozen: boolean;
  sendError: string | null;
  /** The block whose answers the stream follows. */
  pendingStreamHash: string | null;
}

export const IDLE_SEND_FLAGS: Readonly<SendFlags> = Object.freeze({
  sending: false,
  streamFrozen: false,
  sendError: null,
  pendingStreamHash: null,
});

export type ReadonlyStore<T> = Pick<StoreApi<T>, 'getState' | 'getInitialState' | 'subscribe'>;

/** What the open chat sees of the send engine. */
export interface SendPort {
  flags: ReadonlyStore<SendFlags>;
  /** Ends the running send and stream without marking anything; the flags go back to idle. */
  abort(): void;
}

/** The port of a chat that no send engine serves (tests of the chat alone). */
export const IDLE_SEND_PORT: SendPort = {
  flags: createStore<SendFlags>(() => ({ ...IDLE_SEND_FLAGS })),
  abort() {},
};
