import type { ComponentType } from 'react';
import type { RouteObject } from 'react-router-dom';
import { buildRouteTree, routeKeyOf, type RouteNode } from './route-files';

/** What every file under routes/ exports: its screen as the default export. */
export interface RouteModule {
  default: ComponentType;
}

/** Route files by path: a loader for a screen of its own chunk, or the module itself when it is bundled in. */
export type RouteModules = Record<string, (() => Promise<RouteModule>) | RouteModule>;

// Shown until the first screen's modules have loaded; without one the router warns on every start.
function NothingYet() {
  return null;
}

/**
 * Turns the route files found by `import.meta.glob` into the router's nested route objects. A module
 * given by its loader is loaded lazily, so that screen is its own chunk; a module given as itself
 * is drawn without loading.
 */
export function createRouteObjects(modules: RouteModules): RouteObject[] {
  const moduleByKey = new Map<string, RouteModules[string]>();
  for (const [file, module] of Object.entries(modules)) moduleByKey.set(routeKeyOf(file), module);

  const toRouteObject = (node: RouteNode): RouteObject => {
    const module = moduleByKey.get(node.key)!;
    const screen =
      typeof module === 'function' ? { lazy: async () => ({ Component: (await module()).default }) } : { Component: module.default };
    if (node.index) return { id: node.key, index: true, ...screen };
    const route: RouteObject = { id: node.key, ...screen };
    if (node.path !== undefined) route.path = node.path;
    if (node.children) route.children = node.children.map(toRouteObject);
    return route;
  };

  return buildRouteTree([...moduleByKey.keys()]).map((node) => ({
    ...toRouteObject(node),
    HydrateFallback: NothingYet,
  }));
}
