/**
 * Whether the message list keeps the newest block in view as blocks arrive. The list's own
 * at-bottom state cannot decide it: during a burst of messages the list is briefly "not at the
 * bottom" because it grew, and following would stop although the reader never moved. Only the
 * reader stops it, by scrolling up; reaching the end again resumes it.
 */
import { useCallback, useMemo, useRef } from 'react';

export interface BottomFollower {
  following(): boolean;
  /** The list says it reached its end, or left it. */
  atBottom(atBottom: boolean): void;
  /** A scroll event: moving up over content of unchanged height is the reader's doing. */
  scrolled(top: number, height: number): void;
  /** The reader asked to go up (wheel, keys) or to see an older block. */
  stop(): void;
}

export function createBottomFollower(): BottomFollower {
  let following = true;
  let last: { top: number; height: number } | null = null;
  return {
    following: () => following,
    atBottom(atBottom) {
      if (atBottom) following = true;
    },
    scrolled(top, height) {
      if (last !== null && height === last.height && top < last.top - 1) following = false;
      last = { top, height };
    },
    stop() {
      following = false;
    },
  };
}

const UP_KEYS = new Set(['ArrowUp', 'PageUp', 'Home']);

/** The list's props that follow the bottom, and `stop` for a jump to an older block. */
export function useFollowBottom() {
  const follower = useMemo(createBottomFollower, []);
  const detach = useRef<(() => void) | null>(null);

  const scrollerRef = useCallback(
    (element: HTMLElement | Window | null) => {
      detach.current?.();
      detach.current = null;
      if (!(element instanceof HTMLElement)) return;
      const onScroll = () => follower.scrolled(element.scrollTop, element.scrollHeight);
      const onWheel = (event: WheelEvent) => {
        if (event.deltaY < 0) follower.stop();
      };
      const onKey = (event: KeyboardEvent) => {
        if (UP_KEYS.has(event.key)) follower.stop();
      };
      element.addEventListener('scroll', onScroll, { passive: true });
      element.addEventListener('wheel', onWheel, { passive: true });
      element.addEventListener('keydown', onKey);
      detach.current = () => {
        element.removeEventListener('scroll', onScroll);
        element.removeEventListener('wheel', onWheel);
        element.removeEventListener('keydown', onKey);
      };
    },
    [follower],
  );

  return useMemo(
    () => ({
      scrollerRef,
      followOutput: () => (follower.following() ? ('auto' as const) : false),
      atBottomStateChange: (atBottom: boolean) => follower.atBottom(atBottom),
      stop: follower.stop,
    }),
    [follower, scrollerRef],
  );
}
