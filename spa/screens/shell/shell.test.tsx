// @vitest-environment happy-dom
import { act } from 'react';
import { useLocation, type RouteObject } from 'react-router-dom';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { WEB_SHELL_PANELS_KEY } from '@/lib/web-shell-panels';
import { renderScreen, type RenderedScreen } from '@/test/render';
import { sessionStore, type SessionState } from '@/model/session/session';
import { CallJoinScreen } from '@/screens/CallJoinScreen';
import { MainLayout } from '@/screens/MainLayout';
import { NotFoundScreen } from '@/screens/NotFoundScreen';
import { StartScreen } from '@/screens/StartScreen';
import { TabsLayout } from '@/screens/TabsLayout';
import { CallInfraHost } from './CallInfraHost';

function Where() {
  const { pathname, search } = useLocation();
  return <p data-testid="where">{pathname + search}</p>;
}

const routes: RouteObject[] = [
  { path: '/', element: <StartScreen /> },
  { path: '/login', element: <Where /> },
  {
    element: <MainLayout />,
    children: [
      {
        element: <TabsLayout />,
        children: [
          { path: 'home', element: <Where /> },
          { path: 'assistants', element: <Where /> },
        ],
      },
      { path: 'chat', element: <Where /> },
    ],
  },
  { path: '/call/join/:code', element: <CallJoinScreen /> },
  { path: '*', element: <NotFoundScreen /> },
];

const SIGNED_OUT: SessionState = { user: null, isInitialized: true, isLoading: false, error: null };
const SIGNED_IN = { ...SIGNED_OUT, user: { id: 'u1' } } as unknown as SessionState;
const STARTING: SessionState = { user: null, isInitialized: false, isLoading: true, error: null };

let view: RenderedScreen;

beforeAll(() => {
  // Stored before the page's panel store first reads it: the single width of older versions.
  localStorage.setItem(WEB_SHELL_PANELS_KEY, JSON.stringify({ sidePanelWidth: 400 }));
});

function setWindowWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  act(() => void window.dispatchEvent(new Event('resize')));
}

async function open(address: string, session: SessionState, width = 1280) {
  act(() => sessionStore.setState(session, true));
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
  view = await renderScreen(routes, { at: address });
  return view.router;
}

const where = () => view.q('[data-testid="where"]')?.textContent;
const text = () => view.text();

describe('start and sign-in guards', () => {
  it('the start screen waits with "Loading…", then sends a signed-out user to sign in', async () => {
    await open('/', STARTING);
    expect(text()).toContain('Loading…');
    await act(async () => sessionStore.setState(SIGNED_OUT, true));
    expect(where()).toBe('/login');
  });

  it('a signed-in user goes from the start to the home, which the wide layout turns into the assistants', async () => {
    const router = await open('/', SIGNED_IN, 500);
    expect(where()).toBe('/home');
    expect(view.container.querySelector('[data-testid="shell-narrow"]')).not.toBeNull();
    await act(async () => router.navigate('/'));
    setWindowWidth(1280);
    expect(where()).toBe('/assistants');
  });

  it('a call invitation opened while signed out leads to sign-in and back', async () => {
    await open('/call/join/abc', SIGNED_OUT);
    expect(where()).toBe('/login?redirect=%2Fcall%2Fjoin%2Fabc');
  });

  it('other signed-in screens send a signed-out user to sign in without a redirect', async () => {
    await open('/chat?id=7', SIGNED_OUT);
    expect(where()).toBe('/login');
  });

  it('the signed-in area shows a spinner while the session starts, and nothing of the screen', async () => {
    await open('/chat', STARTING);
    expect(view.container.querySelector('[data-testid="loading-view"]')).not.toBeNull();
    expect(where()).toBeUndefined();
  });

  it('an address naming a screen by its file is sent to the screen', async () => {
    await open('/(main)/chat/index?id=3', SIGNED_IN);
    expect(where()).toBe('/chat?id=3');
  });
});

describe('wide and narrow layout', () => {
  it('{"sidePanelWidth": 400} opens both panels at 400; narrowing below 600 stacks the screens; widening restores the stored widths clamped to the window', async () => {
    await open('/chat', SIGNED_IN, 1280);
    const widths = () => [
      view.container.querySelector<HTMLElement>('[data-testid="left-panel"]')?.style.width,
      view.container.querySelector<HTMLElement>('[data-testid="right-panel"]')?.style.width,
    ];
    expect(widths()).toEqual(['400px', '400px']);
    setWindowWidth(599);
    expect(view.container.querySelector('[data-testid="shell-wide"]')).toBeNull();
    expect(view.container.querySelector('[data-testid="shell-narrow"]')).not.toBeNull();
    setWindowWidth(900);
    expect(widths()).toEqual(['360px', '378px']);
    setWindowWidth(1600);
    expect(widths()).toEqual(['400px', '400px']);
  });

  it('collapsing a panel hides it and is stored', async () => {
    await open('/chat', SIGNED_IN, 1280);
    const hide = [...view.container.querySelectorAll('button')].find((b) => b.textContent === 'Hide sidebar')!;
    act(() => hide.click());
    expect(view.container.querySelector('[data-testid="left-panel"]')).toBeNull();
    expect(JSON.parse(localStorage.getItem(WEB_SHELL_PANELS_KEY)!)).toMatchObject({ leftCollapsed: true });
  });
});

describe('signed-in services', () => {
  it('start in order when a user appears and stop in reverse order when the user signs out', async () => {
    const calls: string[] = [];
    const service = (name: string) => ({
      name,
      start: () => {
        calls.push(`start ${name}`);
        return () => calls.push(`stop ${name}`);
      },
    });
    const services = [service('notifications'), service('events')];
    act(() => sessionStore.setState(SIGNED_OUT, true));
    await renderScreen(<CallInfraHost services={services} resync={[]} />);
    expect(calls).toEqual([]);
    await act(async () => sessionStore.setState(SIGNED_IN, true));
    await act(async () => sessionStore.setState(SIGNED_OUT, true));
    expect(calls).toEqual(['start notifications', 'start events', 'stop events', 'stop notifications']);
  });

  it('resynchronise when the document becomes visible again, once per return', async () => {
    const resync = vi.fn();
    act(() => sessionStore.setState(SIGNED_IN, true));
    await renderScreen(<CallInfraHost services={[]} resync={[resync]} />);
    document.dispatchEvent(new Event('visibilitychange'));
    window.dispatchEvent(new Event('focus'));
    expect(resync).toHaveBeenCalledTimes(1);
  });
});
