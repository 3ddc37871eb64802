import { matchRoutes } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { appRouteObjects } from './app-router';

const routes = appRouteObjects();

function screens(address: string) {
  return (matchRoutes(routes, address) ?? []).map(({ route }) => ({
    id: route.id,
    drawnAtOnce: typeof route.Component === 'function' && route.lazy === undefined,
  }));
}

// A start lands on one of these: the page must not ask for their code only after its own has run.
describe('the screens a start lands on come with the first bundle', () => {
  it.each([
    ['the start screen', '/'],
    ['the sign-in form', '/login'],
  ])('%s (%s)', (_name, address) => {
    const matched = screens(address);
    expect(matched.length).toBeGreaterThan(1);
    for (const screen of matched) expect(screen, screen.id).toMatchObject({ drawnAtOnce: true });
  });

  it('other screens stay in chunks of their own', () => {
    expect(screens('/home').filter((screen) => !screen.drawnAtOnce).map((screen) => screen.id)).toEqual([
      '(main)/_layout',
      '(main)/(tabs)/_layout',
      '(main)/(tabs)/index',
    ]);
  });
});
