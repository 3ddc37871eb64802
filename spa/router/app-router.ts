import { createBrowserRouter } from 'react-router-dom';
import { createRouteObjects, type RouteModule } from './route-table';

export function createAppRouter() {
  return createBrowserRouter(createRouteObjects(import.meta.glob<RouteModule>('../routes/**/*.tsx')));
}
