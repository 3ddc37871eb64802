import type { ComponentType } from 'react';
import type { RouteObject } from 'react-router-dom';
import { buildRouteTree, routeKeyOf, type RouteNode } from './route-files';

/** What every file under routes/ exports: its screen as the default export. */
export interface RouteModule {
  default: ComponentType;
}

export type RouteModuleLoaders = Record<string, () => Promise<RouteModule>>;

// Shown until the first screen's modules have loaded; without one the router warns on every start.
function NothingYet() {
  return null;
}

/**
 * Turns the route files found by `import.meta.glob` into the router's nested route objects.
 * Every module is loaded lazily, so each screen becomes its own chunk.
 */
export function createRouteObjects(modules: RouteModuleLoaders): RouteObject[] {
  const loaderByKey = new Map<string, () => Promise<RouteModule>>();
  for (const [file, load] of Object.entries(modules)) loaderByKey.set(routeKeyOf(file), load);

  const toRouteObject = (node: RouteNode): RouteObject => {
    const load = loaderByKey.get(node.key)!;
    const lazy = async () => ({ Component: (await load()).default });
    if (node.index) return { id: node.key, index: true, lazy };
    const route: RouteObject = { id: node.key, lazy };
    if (node.path !== undefined) route.path = node.path;
    if (node.children) route.children = node.children.map(toRouteObject);
    return route;
  };

  return buildRouteTree([...loaderByKey.keys()]).map((node) => ({
    ...toRouteObject(node),
    HydrateFallback: NothingYet,
  }));
}
