import { createBrowserRouter, matchRoutes, type RouteObject } from 'react-router-dom';
import { createRouteObjects, type RouteModule } from './route-table';

/**
 * Every route, the screens a start lands on included in the first bundle: the root layout, the
 * start screen and the sign-in form. Their routes match and draw in the router's first pass,
 * instead of the page asking for their chunks only once its own script has run and then drawing again.
 */
export function appRouteObjects(): RouteObject[] {
  const firstScreens = import.meta.glob<RouteModule>(['../routes/_layout.tsx', '../routes/index.tsx', '../routes/login.tsx'], {
    eager: true,
  });
  const later = import.meta.glob<RouteModule>([
    '../routes/**/*.tsx',
    '!../routes/_layout.tsx',
    '!../routes/index.tsx',
    '!../routes/login.tsx',
  ]);
  return createRouteObjects({ ...later, ...firstScreens });
}

export function createAppRouter() {
  const routes = appRouteObjects();
  // Any other first screen's layouts and page load at once rather than each after its parent.
  for (const match of matchRoutes(routes, window.location) ?? []) {
    if (typeof match.route.lazy === 'function') void match.route.lazy().catch(() => undefined);
  }
  return createBrowserRouter(routes);
}
