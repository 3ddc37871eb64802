import { describe, expect, it } from 'vitest';
import { createBottomFollower, type BottomFollower } from './follow-bottom';

type Step = (f: BottomFollower) => void;
const scroll = (top: number, height: number): Step => (f) => f.scrolled(top, height);
const atBottom = (value: boolean): Step => (f) => f.atBottom(value);
const stop: Step = (f) => f.stop();

describe('following the newest block', () => {
  const cases: Array<{ name: string; steps: Step[]; following: boolean }> = [
    { name: 'a list that only grows keeps following, also while it says it left the bottom', steps: [scroll(500, 1000), atBottom(false), scroll(900, 1400), scroll(1300, 1800)], following: true },
    { name: 'the reader scrolling up over unchanged content stops it', steps: [scroll(500, 1000), scroll(300, 1000)], following: false },
    { name: 'content shrinking under the reader is not the reader scrolling up', steps: [scroll(500, 1000), scroll(400, 900)], following: true },
    { name: 'a wheel or key upward stops it at once', steps: [scroll(500, 1000), stop], following: false },
    { name: 'reaching the end again resumes it', steps: [scroll(500, 1000), scroll(300, 1000), atBottom(true)], following: true },
  ];
  for (const { name, steps, following } of cases) {
    it(name, () => {
      const follower = createBottomFollower();
      for (const step of steps) step(follower);
      expect(follower.following()).toBe(following);
    });
  }
});
