import { act, type ReactElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { createMemoryRouter, RouterProvider, type RouteObject } from 'react-router-dom';
import { afterEach } from 'vitest';
import { flush } from './fake-host';

/**
 * Renders a screen for a test (in a happy-dom file): inside a memory router, with React's act
 * environment, into a container in the document. Everything rendered is unmounted after each test.
 *
 *   const view = await renderScreen(<LocalModelsScreen />);
 *   const view = await renderScreen(<ChatScreen />, { at: '/chat?id=7', path: '/chat' });
 *   const view = await renderScreen(routes, { at: '/home' });   // a whole route table
 */
export interface RenderOptions {
  /** The address the router starts at; "/" when absent. */
  at?: string;
  /** The route path the element is mounted under, so its parameters can be read; `at`'s path when absent. */
  path?: string;
}

export interface RenderedScreen {
  container: HTMLElement;
  router: ReturnType<typeof createMemoryRouter>;
  /** The first element matching `selector` in the whole document (dialogs render into the body). */
  q<T extends HTMLElement = HTMLElement>(selector: string): T | null;
  qa<T extends HTMLElement = HTMLElement>(selector: string): T[];
  /** The element with `data-testid`; fails the test when there is none. */
  byTestId<T extends HTMLElement = HTMLElement>(testId: string): T;
  /** The button (or link, or menu item) whose accessible name or text is `name`; fails when there is none. */
  byRole<T extends HTMLElement = HTMLElement>(role: 'button' | 'link' | 'menuitem' | 'dialog' | 'alertdialog', name: string | RegExp): T;
  text(): string;
  /** Clicks inside act and lets the promises it started settle. */
  click(element: Element): Promise<void>;
  /** Types `value` into an input or text area as a user would (React sees a change). */
  type(element: Element, value: string): Promise<void>;
  /** Sends a key press to the focused element. */
  press(key: string, init?: KeyboardEventInit): Promise<void>;
  /** Dispatches any other event (an image's "error", a "scroll") inside act. */
  fire(element: Element, event: Event): Promise<void>;
  /** Lets pending promise callbacks and the renders they cause run. */
  settle(times?: number): Promise<void>;
  /** The current address (path and query). */
  location(): string;
  unmount(): void;
}

const mounted = new Set<() => void>();

afterEach(() => {
  for (const unmount of [...mounted]) unmount();
});

function accessibleName(element: Element): string {
  const labelled = element.getAttribute('aria-labelledby');
  if (labelled) return document.getElementById(labelled)?.textContent?.trim() ?? '';
  return (element.getAttribute('aria-label') ?? element.textContent ?? '').trim();
}

const ROLE_SELECTORS: Record<string, string> = {
  button: 'button, [role="button"]',
  link: 'a[href], [role="link"]',
  menuitem: '[role="menuitem"]',
  dialog: '[role="dialog"]',
  alertdialog: '[role="alertdialog"]',
};

export async function renderScreen(screen: ReactElement | RouteObject[], options: RenderOptions = {}): Promise<RenderedScreen> {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  const at = options.at ?? '/';
  const routes: RouteObject[] = Array.isArray(screen) ? screen : [{ path: options.path ?? at.split(/[?#]/)[0] ?? '/', element: screen }];
  const router = createMemoryRouter(routes, { initialEntries: [at] });
  const container = document.createElement('div');
  document.body.append(container);
  let root: Root | null = createRoot(container);
  await act(async () => root!.render(<RouterProvider router={router} />));
  await act(() => flush(10));

  const unmount = () => {
    if (!root) return;
    const current = root;
    root = null;
    act(() => current.unmount());
    container.remove();
    mounted.delete(unmount);
  };
  mounted.add(unmount);

  const q = <T extends HTMLElement>(selector: string) => document.querySelector<T>(selector);
  const qa = <T extends HTMLElement>(selector: string) => [...document.querySelectorAll<T>(selector)];
  const settle = async (times = 10) => act(() => flush(times));
  return {
    container,
    router,
    q,
    qa,
    byTestId<T extends HTMLElement>(testId: string) {
      const found = q<T>(`[data-testid="${testId}"]`);
      if (!found) throw new Error(`no element with data-testid "${testId}"`);
      return found;
    },
    byRole<T extends HTMLElement>(role: keyof typeof ROLE_SELECTORS, name: string | RegExp) {
      const found = qa<T>(ROLE_SELECTORS[role]!).find((element) => {
        const actual = accessibleName(element);
        return typeof name === 'string' ? actual === name : name.test(actual);
      });
      if (!found) throw new Error(`no ${role} named ${String(name)}`);
      return found;
    },
    text: () => container.textContent ?? '',
    async click(element) {
      await act(async () => (element as HTMLElement).click());
      await settle();
    },
    async type(element, value) {
      const input = element as HTMLInputElement | HTMLTextAreaElement;
      const proto = input instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      await act(async () => {
        // React tracks the value it last set; going through the native setter makes the change visible to it.
        Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(input, value);
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await settle();
    },
    async press(key, init = {}) {
      const target = document.activeElement ?? document.body;
      await act(async () => void target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })));
      await settle();
    },
    async fire(element, event) {
      await act(async () => void element.dispatchEvent(event));
      await settle();
    },
    settle,
    location: () => router.state.location.pathname + router.state.location.search,
    unmount,
  };
}
