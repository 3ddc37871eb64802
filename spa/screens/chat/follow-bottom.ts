/**
 * Whether the message list keeps the newest block in view as blocks arrive. The list's own
 * at-bottom state cannot decide it: during a burst of messages the list is briefly "not at the
 * bottom" because it grew, and following would stop although the reader never moved. Only the
 * reader stops it, by scrolling up; reaching the end again resumes it.
 */
import { useCallback, useMemo, useRef } from 'react';

/** Within this many pixels of the end, the list counts as at the bottom. */
export const AT_BOTTOM_PX = 48;

export interface BottomFollower {
  following(): boolean;
  /** The list says it reached its end, or left it. */
  atBottom(atBottom: boolean): void;
  /**
   * A scroll event. Moving up away from the end is the reader's doing (or a jump's); growth below
   * never moves the top up, and the top only drops with the content when the list stays at its end.
   */
  scrolled(top: number, height: number, viewport: number): void;
  /** The reader asked to go up (wheel, keys) or to see an older block. */
  stop(): void;
  /** The user sent a message or asked for the latest: follow again whatever the place. */
  resume(): void;
}

/** `onChange` hears every start and stop of following. */
export function createBottomFollower(onChange: (following: boolean) => void = () => undefined): BottomFollower {
  let following = true;
  let lastTop: number | null = null;
  const set = (next: boolean) => {
    if (next === following) return;
    following = next;
    onChange(next);
  };
  return {
    following: () => following,
    atBottom(atBottom) {
      if (atBottom) set(true);
    },
    scrolled(top, height, viewport) {
      if (lastTop !== null && top < lastTop - 1 && height - top - viewport > AT_BOTTOM_PX) set(false);
      lastTop = top;
    },
    stop() {
      set(false);
    },
    resume() {
      lastTop = null;
      set(true);
    },
  };
}

const UP_KEYS = new Set(['ArrowUp', 'PageUp', 'Home']);

/** The list's props that follow the bottom, and `stop` for a jump to an older block. */
export function useFollowBottom(onChange?: (following: boolean) => void) {
  const changed = useRef(onChange);
  changed.current = onChange;
  const follower = useMemo(() => createBottomFollower((following) => changed.current?.(following)), []);
  const detach = useRef<(() => void) | null>(null);
  const scroller = useRef<HTMLElement | null>(null);

  const scrollerRef = useCallback(
    (element: HTMLElement | Window | null) => {
      detach.current?.();
      detach.current = null;
      if (!(element instanceof HTMLElement)) return;
      scroller.current = element;
      const onScroll = () => follower.scrolled(element.scrollTop, element.scrollHeight, element.clientHeight);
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
      resume: follower.resume,
      following: follower.following,
      /**
       * The list grew (an answer streams, its sources arrive): stay at the very end while following.
       * The list's own following reacts to new blocks only, not to a block growing under it.
       */
      heightChanged: () => {
        const element = scroller.current;
        if (element && follower.following()) element.scrollTop = element.scrollHeight;
      },
    }),
    [follower, scrollerRef],
  );
}
