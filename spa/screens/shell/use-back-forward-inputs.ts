import { useEffect } from 'react';
import { useWayBack } from '@/router/use-way-back';

// Mouse buttons as the page sees them: 3 is the side button "back", 4 is "forward".
const MOUSE_BACK = 3;
const MOUSE_FORWARD = 4;

/**
 * The mouse's back and forward buttons and Alt+Left / Alt+Right move through the app's history,
 * in a browser and in the desktop window alike (whose web view may not act on them itself). Back
 * from a screen opened first leads to its parent, as the header's way back does. The page's own
 * handling replaces the browser's, so one press never moves twice; where the app has nowhere to go
 * back to, the browser keeps its own.
 */
export function useBackForwardInputs(): void {
  const { goBack, goForward } = useWayBack();
  useEffect(() => {
    const act = (event: Event, direction: 'back' | 'forward') => {
      if (direction === 'back' && !goBack) return;
      event.preventDefault();
      if (direction === 'back') goBack!();
      else goForward();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      if (event.key === 'ArrowLeft') act(event, 'back');
      else if (event.key === 'ArrowRight') act(event, 'forward');
    };
    const onMouseUp = (event: MouseEvent) => {
      if (event.button === MOUSE_BACK) act(event, 'back');
      else if (event.button === MOUSE_FORWARD) act(event, 'forward');
    };
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('mouseup', onMouseUp);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('mouseup', onMouseUp);
    };
  }, [goBack, goForward]);
}
