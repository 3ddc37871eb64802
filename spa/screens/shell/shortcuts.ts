import type en from '../../locales/en';

type ShellKey = `shell.${Exclude<keyof (typeof en)['shell'], 'preferences'>}`;

export interface Shortcut {
  /** As printed: "Ctrl+K". */
  keys: string;
  label: ShellKey;
}

/** Every key the app answers on its own, in the order the profile lists them. */
export const SHORTCUTS: readonly Shortcut[] = [
  { keys: 'Ctrl+K', label: 'shell.shortcut_search' },
  { keys: 'Ctrl+N', label: 'shell.shortcut_new_chat' },
  { keys: 'Esc', label: 'shell.shortcut_close' },
  { keys: 'Alt+←', label: 'shell.shortcut_back' },
  { keys: 'Alt+→', label: 'shell.shortcut_forward' },
];

/** The new-chat flow's address: Ctrl+N and the floating button lead there. */
export { NEW_CHAT_PATH } from '@/router/route-files';

/** The chat search carries this attribute, so Ctrl+K finds it wherever the list is drawn. */
export const CHAT_SEARCH_ATTRIBUTE = 'data-chat-search';

/** What a key press asks of the app, or null when the app leaves it alone. */
export function shortcutOf(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): 'search' | 'new-chat' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'k') return 'search';
  if (key === 'n') return 'new-chat';
  return null;
}
