import { useEffect } from 'react';
import { useNavigate } from 'react-router-dom';
import { HOME_PATH } from '../../router/route-files';
import { CHAT_SEARCH_ATTRIBUTE, NEW_CHAT_PATH, shortcutOf } from './shortcuts';

const SEARCH_WAIT_FRAMES = 60;

function chatSearch(): HTMLInputElement | null {
  return document.querySelector<HTMLInputElement>(`input[${CHAT_SEARCH_ATTRIBUTE}]`);
}

/**
 * Ctrl+K focuses the chat search (opening the chat list first where the window has no sidebar);
 * Ctrl+N opens a new chat. Escape belongs to the dialogs and menus themselves. The app's handling
 * replaces the web view's own for these keys (a new window, the address bar).
 */
export function useAppShortcuts(): void {
  const navigate = useNavigate();
  useEffect(() => {
    let frame = 0;
    const focusSearch = (framesLeft: number) => {
      const input = chatSearch();
      if (input) {
        input.focus();
        input.select();
      } else if (framesLeft > 0) {
        // The list draws a moment after the navigation to it.
        frame = requestAnimationFrame(() => focusSearch(framesLeft - 1));
      }
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const wanted = shortcutOf(event);
      if (!wanted) return;
      event.preventDefault();
      cancelAnimationFrame(frame);
      if (wanted === 'new-chat') {
        void navigate(NEW_CHAT_PATH);
        return;
      }
      if (!chatSearch()) void navigate(HOME_PATH);
      focusSearch(SEARCH_WAIT_FRAMES);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      cancelAnimationFrame(frame);
    };
  }, [navigate]);
}
