// @vitest-environment happy-dom
import { act } from 'react';
import { Outlet } from 'react-router-dom';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { apiClient } from '@/api/client';
import { sessionStore, type SessionState } from '@/model/session/session';
import { useBackForwardInputs } from '@/screens/shell/use-back-forward-inputs';
import { fakeAdapter } from '@/test/fake-http';
import { renderScreen, type RenderedScreen } from '@/test/render';
import { HOME_PATH, routeKeyOf, routeKindOf, routePath } from './route-files';
import { createRouteObjects, type RouteModule } from './route-table';
import { parentAddress, PARENT_SCREENS } from './way-back';

const modules = import.meta.glob<RouteModule>('../routes/**/*.tsx');

// The real root starts the session, fonts and updates; the screens under it only need its inputs.
function TestRoot() {
  useBackForwardInputs();
  return <Outlet />;
}
const routes = createRouteObjects({ ...modules, '../routes/_layout.tsx': async () => ({ default: TestRoot }) });

const SIGNED_IN = {
  user: { id: 'u1', email: 'ada@quorble.test', nickname: 'Ada' },
  isInitialized: true,
  isLoading: false,
  error: null,
} as unknown as SessionState;
const SIGNED_OUT: SessionState = { user: null, isInitialized: true, isLoading: false, error: null };

const WIDTHS = { narrow: 560, wide: 1280 } as const;

const original = apiClient.defaults.adapter!;
beforeAll(() => {
  // The screens' requests find nothing: each screen must still offer its way back.
  apiClient.defaults.adapter = fakeAdapter(() => ({ status: 404, data: { message: 'none' } })).adapter;
});
afterAll(() => {
  apiClient.defaults.adapter = original;
});

/** Polls until `check` passes: the route modules load lazily, at the machine's pace. */
async function until(view: RenderedScreen, check: () => boolean, what: string) {
  const deadline = Date.now() + 30_000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} at ${view.location()}`);
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

async function open(address: string, session: SessionState, width: number) {
  act(() => sessionStore.setState(session, true));
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  return renderScreen(routes, { at: address });
}

const pageKeys = Object.keys(modules)
  .map(routeKeyOf)
  .filter((key) => routeKindOf(key) !== 'layout')
  .sort();

/** An address of the route, with a made-up value for each parameter. */
const sampleAddress = (key: string) => routePath(key)!.replace(/:(\w+)/g, 'x-$1').replace(/^\*$/, '/no/such/page');

const SIGNED_OUT_SCREENS = ['login', 'register', 'forgot-password', 'reset-password', 'verify-email', 'email-verified', 'oauth/callback'];
// The ways back that are not the header's back control, by the screen's own kind of page.
const OWN_WAY_BACK: Record<string, { role: 'button' | 'link'; name: RegExp }> = {
  register: { role: 'link', name: /^Sign in$/ },
  'email-verified': { role: 'button', name: /^Go to Login$/ },
  'assistant/create': { role: 'button', name: /^Cancel$/ },
  'assistant-folder/create': { role: 'button', name: /^Cancel$/ },
};
const BACK = { role: 'button' as const, name: /^(Back|Back to login)$/ };

function findWayBack(view: RenderedScreen, key: string): HTMLElement | null {
  const way = OWN_WAY_BACK[key];
  if (way) return view.qa(way.role === 'link' ? 'a[href]' : 'button').find((e) => way.name.test(e.textContent?.trim() ?? '')) ?? null;
  // The header's control is a button; a few screens of the sign-in card link back instead.
  return (
    view.qa('button, a[href]').find((e) => BACK.name.test((e.getAttribute('aria-label') ?? e.textContent ?? '').trim())) ?? null
  );
}

describe('the way back from every screen', () => {
  it('every page route says where back leads when it was opened first', () => {
    expect(Object.keys(PARENT_SCREENS).sort()).toEqual(pageKeys);
  });

  it.each([
    ['/folder/f1/wiki', '/folder/f1'],
    ['/folder/a%20b/kanban', '/folder/a%20b'],
    ['/debate/d1', '/debate'],
    ['/profile/two-factor', '/profile'],
    ['/chat', HOME_PATH],
    ['/no/such/page', HOME_PATH],
    ['/assistants', null],
    ['/home', null],
  ])('the parent of %s is %s', (address, parent) => {
    expect(parentAddress(address)).toBe(parent);
  });

  const rows = pageKeys
    .filter((key) => key !== 'index')
    .flatMap((key) => (Object.keys(WIDTHS) as Array<keyof typeof WIDTHS>).map((size) => [`${key} (${size})`, key, size] as const));

  it.each(rows)('%s', { timeout: 60_000 }, async (_name, key, size) => {
    const signedOut = SIGNED_OUT_SCREENS.includes(key);
    const view = await open(sampleAddress(key), signedOut ? SIGNED_OUT : SIGNED_IN, WIDTHS[size]);
    const parent = PARENT_SCREENS[key];

    if (parent === null) {
      // Sign-in is where signed-out visitors start; the lists are reached through the navigation.
      if (key === 'login') return;
      const navigation = size === 'narrow' ? '[data-testid="tab-bar"]' : '[data-testid="left-panel"] nav';
      await until(view, () => view.q(navigation) !== null, 'the navigation');
      expect(view.q('[data-testid="page-back"]')).toBeNull();
      return;
    }

    await until(view, () => findWayBack(view, key) !== null, 'a way back');
    await view.click(findWayBack(view, key)!);
    const expected = parentAddress(sampleAddress(key))!;
    // The wide window shows the home's chat list in its sidebar and opens the assistants instead.
    const landing = size === 'wide' && expected === HOME_PATH ? '/assistants' : expected;
    await until(view, () => view.location() === landing, landing);
    expect(view.location()).toBe(landing);
  });
});

describe('back and forward through the history', () => {
  async function walk(width: number) {
    const view = await open('/assistants', SIGNED_IN, width);
    await until(view, () => view.q('[data-testid="page-header"]') !== null, 'the assistants');
    for (const address of ['/profile', '/profile/debug-logs']) await act(async () => view.router.navigate(address));
    await until(view, () => view.q('[data-testid="page-back"]') !== null, 'the debug logs');
    return view;
  }
  const mouse = (button: number) => new MouseEvent('mouseup', { button, bubbles: true, cancelable: true });
  const key = (name: string) => new KeyboardEvent('keydown', { key: name, altKey: true, bubbles: true, cancelable: true });

  it.each([
    // The header's control, once: the profile it leads back to is a list, which has none.
    ['the header', (view: RenderedScreen) => view.click(view.byTestId('page-back')), null],
    ['the mouse', (view: RenderedScreen) => view.fire(document.body, mouse(3)), () => mouse(4)],
    ['Alt+Left and Alt+Right', (view: RenderedScreen) => view.fire(document.body, key('ArrowLeft')), () => key('ArrowRight')],
  ] as const)('%s goes back to the previous page, not the parent, and forward again', { timeout: 60_000 }, async (_name, back, forward) => {
    const view = await walk(WIDTHS.narrow);
    await back(view);
    expect(view.location()).toBe('/profile');
    if (!forward) return;
    await back(view);
    expect(view.location()).toBe('/assistants');
    await view.fire(document.body, forward());
    expect(view.location()).toBe('/profile');
    await view.fire(document.body, forward());
    expect(view.location()).toBe('/profile/debug-logs');
  });

  it.each([
    ['the mouse back button', () => mouse(3)],
    ['Alt+Left', () => key('ArrowLeft')],
  ])('%s takes a screen opened first to its parent', { timeout: 60_000 }, async (_name, input) => {
    const view = await open('/folder/f1/wiki', SIGNED_IN, WIDTHS.wide);
    await until(view, () => view.q('[data-testid="not-available"]') !== null, 'the wiki');
    const event = input();
    await view.fire(document.body, event);
    expect(event.defaultPrevented).toBe(true);
    await until(view, () => view.location() === '/folder/f1', 'the folder');
  });

  it('on a list opened first the browser keeps its own back', { timeout: 60_000 }, async () => {
    const view = await open('/assistants', SIGNED_IN, WIDTHS.wide);
    await until(view, () => view.q('[data-testid="page-header"]') !== null, 'the assistants');
    const press = mouse(3);
    await view.fire(document.body, press);
    expect(press.defaultPrevented).toBe(false);
    expect(view.location()).toBe('/assistants');
  });
});
