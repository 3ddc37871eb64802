// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, installHost, uninstallHost } from '@/test/fake-host';
import { renderScreen, type RenderedScreen } from '@/test/render';
import { TITLEBAR_ROOT_CLASS, WindowTitleBar } from './WindowTitleBar';

let view: RenderedScreen;

afterEach(() => {
  uninstallHost();
});

function fakeWindow(startMaximized = false) {
  let maximized = startMaximized;
  const handlers: Array<(size: { width: number; height: number }) => void> = [];
  const unlisten = vi.fn();
  const win = {
    label: 'main',
    minimize: vi.fn(async () => undefined),
    toggleMaximize: vi.fn(async () => undefined),
    close: vi.fn(async () => undefined),
    startDragging: vi.fn(async () => undefined),
    isMaximized: vi.fn(async () => maximized),
    onResized: vi.fn(async (handler: (size: { width: number; height: number }) => void) => {
      handlers.push(handler);
      return unlisten;
    }),
  };
  return {
    win,
    unlisten,
    /** The window changed size by any means; `next` is what the host reports from then on. */
    resize: (next: boolean) => {
      maximized = next;
      for (const handler of handlers) handler({ width: 1280, height: 800 });
    },
  };
}

function hostWith(win: object) {
  installHost({ window: { getCurrent: () => win } });
}

async function renderBar() {
  view = await renderScreen(<WindowTitleBar />);
}

const $ = (testId: string) => view.q(`[data-testid="${testId}"]`);
const maximizeButton = () => ({
  label: $('titlebar-maximize')?.getAttribute('aria-label'),
  icon: $('titlebar-maximize')?.querySelector('svg')?.getAttribute('data-icon'),
});
const press = (el: Element, button = 0) =>
  act(async () => void el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button })));

describe('WindowTitleBar', () => {
  it.each([
    ['a plain page', () => undefined],
    ['a bridge without the host marker', () => void (window.__QUORBLE__ = { window: { getCurrent: () => fakeWindow().win } } as never)],
  ])('is absent in %s and takes no space', async (_, prepare) => {
    prepare();
    await renderBar();
    expect(view.container.innerHTML).toBe('');
    expect(document.documentElement.classList.contains(TITLEBAR_ROOT_CLASS)).toBe(false);
  });

  it('in the host: three buttons in order; the layout makes room while it is shown', async () => {
    hostWith(fakeWindow().win);
    await renderBar();
    const buttons = [...$('window-titlebar')!.querySelectorAll('button')];
    expect(buttons.map((b) => [b.dataset.testid, b.getAttribute('aria-label')])).toEqual([
      ['titlebar-minimize', 'Minimize'],
      ['titlebar-maximize', 'Maximize'],
      ['titlebar-close', 'Close'],
    ]);
    expect(maximizeButton().icon).toBe('maximize');
    expect(document.documentElement.classList.contains(TITLEBAR_ROOT_CLASS)).toBe(true);
    view.unmount();
    expect(document.documentElement.classList.contains(TITLEBAR_ROOT_CLASS)).toBe(false);
  });

  it.each([
    ['titlebar-minimize', 'minimize'],
    ['titlebar-maximize', 'toggleMaximize'],
    ['titlebar-close', 'close'],
  ] as const)('%s calls %s, and does not start a move', async (testId, operation) => {
    const { win } = fakeWindow();
    hostWith(win);
    await renderBar();
    await press($(testId)!);
    await act(async () => $(testId)!.click());
    expect(win[operation]).toHaveBeenCalledTimes(1);
    expect(win.startDragging).not.toHaveBeenCalled();
  });

  it('a press on the bar or its spacer starts a move; a right press does not', async () => {
    const { win } = fakeWindow();
    hostWith(win);
    await renderBar();
    const bar = $('window-titlebar')!;
    await press(bar);
    await press(bar.querySelector('.window-titlebar__spacer')!);
    await press(bar, 2);
    expect(win.startDragging).toHaveBeenCalledTimes(2);
  });

  it('follows maximising and restoring by any means through resize events', async () => {
    const fake = fakeWindow();
    hostWith(fake.win);
    await renderBar();
    await act(async () => fake.resize(true));
    expect(maximizeButton()).toEqual({ label: 'Restore', icon: 'restore' });
    await act(async () => fake.resize(false));
    expect(maximizeButton()).toEqual({ label: 'Maximize', icon: 'maximize' });
  });

  it('reads the state after mounting: a maximised window shows "Restore"', async () => {
    hostWith(fakeWindow(true).win);
    await renderBar();
    expect(maximizeButton()).toEqual({ label: 'Restore', icon: 'restore' });
  });

  it('a reading overtaken by a newer one is dropped', async () => {
    const fake = fakeWindow();
    const first = deferred<boolean>();
    fake.win.isMaximized.mockImplementationOnce(() => first.promise);
    hostWith(fake.win);
    await renderBar();
    await act(async () => fake.resize(false));
    await act(async () => first.resolve(true));
    expect(maximizeButton().label).toBe('Maximize');
  });

  it('unmounting releases the subscription and drops a reading still on its way', async () => {
    const fake = fakeWindow();
    const late = deferred<boolean>();
    hostWith(fake.win);
    await renderBar();
    fake.win.isMaximized.mockImplementationOnce(() => late.promise);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    act(() => fake.resize(true));
    view.unmount();
    expect(fake.unlisten).toHaveBeenCalledTimes(1);
    await act(async () => late.resolve(true));
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  it('a subscription that stands only after unmounting is released at once', async () => {
    const fake = fakeWindow();
    const subscribed = deferred<typeof fake.unlisten>();
    fake.win.onResized.mockImplementationOnce(() => subscribed.promise);
    hostWith(fake.win);
    await renderBar();
    view.unmount();
    await act(async () => subscribed.resolve(fake.unlisten));
    expect(fake.unlisten).toHaveBeenCalledTimes(1);
  });

  it('without a usable window the bar is drawn and its buttons do nothing', async () => {
    installHost({
      window: {
        getCurrent: () => {
          throw 'window.get_current not allowed';
        },
      },
    });
    await renderBar();
    expect($('window-titlebar')).not.toBeNull();
    await press($('window-titlebar')!);
    await act(async () => $('titlebar-close')!.click());
    expect(maximizeButton().label).toBe('Maximize');
  });
});
