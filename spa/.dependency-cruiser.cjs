/**
 * The web client's layer rule, checked by `npm run lint:layers` (part of `npm test`):
 *
 *   routes → screens → model → (api | host) → lib
 *   ui → lib;  screens may also use ui, router, lib and api;  lib imports nothing in spa/ but locales;
 *   no circles anywhere.
 *
 * Each folder lists the folders it may import (besides itself); anything else is an error. Tests
 * (*.test.ts, *.test.tsx) are held to the circle rule only.
 * spa/README.md explains the layers.
 */
const LAYERS = {
  // folder: folders it may import
  routes: ['screens', 'router', 'ui', 'lib', 'locales'],
  screens: ['model', 'ui', 'router', 'lib', 'api', 'locales', 'assets'],
  router: ['lib', 'locales'],
  model: ['api', 'host', 'lib', 'locales'],
  api: ['lib', 'locales'],
  host: ['lib', 'locales', 'assets'],
  ui: ['lib', 'locales'],
  lib: ['locales'],
  locales: [],
};

const allowedFrom = (from) => [from, ...LAYERS[from]].join('|');

module.exports = {
  forbidden: [
    ...Object.keys(LAYERS).map((from) => ({
      name: `layer-${from}`,
      comment: `${from}/ may import only ${LAYERS[from].join(', ') || 'itself'} (spa/README.md, "Layers")`,
      severity: 'error',
      // Tests may reach further (a test helper under test/, a screen a router test opens).
      from: { path: `^(${from})/`, pathNot: '\\.test\\.tsx?$' },
      to: {
        path: '^[^/]+/',
        pathNot: [`^(${allowedFrom(from)})/`, '^node_modules/'],
      },
    })),
    {
      name: 'no-circular',
      comment: 'a circle of imports (type-only imports count too): break it with a types file or a parameter',
      severity: 'error',
      from: {},
      to: { circular: true },
    },
    {
      name: 'not-to-unresolvable',
      comment: 'an import that resolves to nothing',
      severity: 'error',
      from: {},
      to: { couldNotResolve: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '^(node_modules|dist(-[^/]+)?|e2e)/' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    enhancedResolveOptions: {
      exportsFields: ['exports'],
      conditionNames: ['import', 'require', 'node', 'default', 'types'],
      extensions: ['.ts', '.tsx', '.js', '.mjs', '.json', '.d.ts'],
    },
    reporterOptions: { text: { highlightFocused: true } },
  },
};
