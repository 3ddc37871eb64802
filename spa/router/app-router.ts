import { createBrowserRouter, matchRoutes } from 'react-router-dom';
import { createRouteObjects, type RouteModule } from './route-table';

export function createAppRouter() {
  const routes = createRouteObjects(import.meta.glob<RouteModule>('../routes/**/*.tsx'));
  // The first screen's layouts and page load at once rather than each after its parent.
  for (const match of matchRoutes(routes, window.location) ?? []) {
    if (typeof match.route.lazy === 'function') void match.route.lazy().catch(() => undefined);
  }
  return createBrowserRouter(routes);
}
