import { createStore } from 'zustand/vanilla';

/**
 * Transient notices. At most five are on screen; later ones wait in order and move up as visible
 * ones close. The queue logic is plain functions over `ToastState`, so it is testable without a
 * screen; `toast` adds the timers that close visible notices.
 */

export type ToastKind = 'success' | 'info' | 'warning' | 'error';

export interface Toast {
  id: string;
  kind: ToastKind;
  message: string;
  description?: string;
  /** Milliseconds on screen; 0 or less keeps the notice until it is dismissed. */
  duration: number;
}

export interface ToastState {
  visible: Toast[];
  queued: Toast[];
}

export interface ToastOptions {
  duration?: number;
  /** A notice with an id that is already shown or waiting replaces that one. */
  id?: string;
}

export const MAX_VISIBLE_TOASTS = 5;

export const DEFAULT_TOAST_DURATION: Record<ToastKind, number> = {
  success: 4000,
  info: 4000,
  warning: 5000,
  error: 6000,
};

export function addToast(state: ToastState, item: Toast): ToastState {
  const replace = (list: Toast[]) => list.map((t) => (t.id === item.id ? item : t));
  if (state.visible.some((t) => t.id === item.id)) return { ...state, visible: replace(state.visible) };
  if (state.queued.some((t) => t.id === item.id)) return { ...state, queued: replace(state.queued) };
  if (state.visible.length < MAX_VISIBLE_TOASTS) return { ...state, visible: [...state.visible, item] };
  return { ...state, queued: [...state.queued, item] };
}

export function removeToast(state: ToastState, id: string): ToastState {
  const visible = state.visible.filter((t) => t.id !== id);
  const queued = state.queued.filter((t) => t.id !== id);
  const free = MAX_VISIBLE_TOASTS - visible.length;
  if (free <= 0) return { visible, queued };
  return { visible: [...visible, ...queued.slice(0, free)], queued: queued.slice(free) };
}

export const toastStore = createStore<ToastState>(() => ({ visible: [], queued: [] }));

let counter = 0;
const timers = new Map<string, ReturnType<typeof setTimeout>>();

// A notice's time starts when it becomes visible, not when it was queued; a replaced notice starts over.
function syncTimers(previous: Toast[], next: Toast[]) {
  const before = new Map(previous.map((t) => [t.id, t]));
  for (const [id, handle] of timers) {
    if (!next.some((t) => t.id === id)) {
      clearTimeout(handle);
      timers.delete(id);
    }
  }
  for (const item of next) {
    if (before.get(item.id) === item) continue;
    clearTimeout(timers.get(item.id));
    timers.delete(item.id);
    if (item.duration > 0) timers.set(item.id, setTimeout(() => dismiss(item.id), item.duration));
  }
}

function update(change: (state: ToastState) => ToastState) {
  const previous = toastStore.getState().visible;
  toastStore.setState(change(toastStore.getState()), true);
  syncTimers(previous, toastStore.getState().visible);
}

function show(kind: ToastKind, message: string, description?: string, options: ToastOptions = {}) {
  const id = options.id ?? `toast-${Date.now()}-${++counter}`;
  const item: Toast = { id, kind, message, duration: options.duration ?? DEFAULT_TOAST_DURATION[kind] };
  if (description !== undefined && description !== '') item.description = description;
  update((state) => addToast(state, item));
  return id;
}

function dismiss(id: string): void {
  update((state) => removeToast(state, id));
}

type Show = (message: string, description?: string, options?: ToastOptions) => string;

export const toast: Record<ToastKind, Show> & { dismiss: (id: string) => void } = {
  success: (message, description, options) => show('success', message, description, options),
  info: (message, description, options) => show('info', message, description, options),
  warning: (message, description, options) => show('warning', message, description, options),
  error: (message, description, options) => show('error', message, description, options),
  dismiss,
};
