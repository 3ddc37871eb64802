import { describe, expect, it } from 'vitest';
import { createBottomFollower, type BottomFollower } from './follow-bottom';

type Step = (f: BottomFollower) => void;
// A viewport of 500 px: the end is at height - 500.
const scroll = (top: number, height: number): Step => (f) => f.scrolled(top, height, 500);
const atBottom = (value: boolean): Step => (f) => f.atBottom(value);
const stop: Step = (f) => f.stop();

describe('following the newest block', () => {
  const cases: Array<{ name: string; steps: Step[]; following: boolean }> = [
    { name: 'a list that only grows keeps following, also while it says it left the bottom', steps: [scroll(500, 1000), atBottom(false), scroll(500, 1400), scroll(900, 1400), scroll(1300, 1800)], following: true },
    { name: 'the reader scrolling up stops it', steps: [scroll(500, 1000), scroll(300, 1000)], following: false },
    { name: 'scrolling up into blocks measured on the way stops it too', steps: [scroll(500, 1000), scroll(200, 1150)], following: false },
    { name: 'the end shrinking under a reader who stays at it is not scrolling up', steps: [scroll(500, 1000), scroll(400, 900)], following: true },
    { name: 'a wheel or key upward stops it at once', steps: [scroll(500, 1000), stop], following: false },
    { name: 'reaching the end again resumes it', steps: [scroll(500, 1000), scroll(300, 1000), atBottom(true)], following: true },
    { name: 'a send or "Jump to latest" resumes it wherever the reader is', steps: [scroll(500, 1000), scroll(100, 1000), (f) => f.resume()], following: true },
  ];
  for (const { name, steps, following } of cases) {
    it(name, () => {
      const follower = createBottomFollower();
      for (const step of steps) step(follower);
      expect(follower.following()).toBe(following);
    });
  }

  it('tells each start and stop once', () => {
    const changes: boolean[] = [];
    const follower = createBottomFollower((f) => changes.push(f));
    for (const step of [scroll(500, 1000), stop, stop, atBottom(true), atBottom(true), stop, (f: BottomFollower) => f.resume()]) step(follower);
    expect(changes).toEqual([false, true, false, true]);
  });
});
