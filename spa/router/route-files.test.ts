import { describe, expect, it } from 'vitest';
import { buildRouteTree, resolveAddress, routeKeyOf, routePath, type RouteNode } from './route-files';

describe('routePath', () => {
  it.each([
    ['index', '/'],
    ['login', '/login'],
    ['oauth/callback', '/oauth/callback'],
    // the start screen keeps "/"; the signed-in home has its own address
    ['(main)/(tabs)/index', '/home'],
    ['(main)/(tabs)/assistants', '/assistants'],
    ['(main)/chat/index', '/chat'],
    ['local-chat/[modelId]', '/local-chat/:modelId'],
    ['folder/[id]/wiki', '/folder/:id/wiki'],
    ['(main)/folder/[id]', '/folder/:id'],
    ['call/join/[code]', '/call/join/:code'],
    ['+not-found', '*'],
    ['debate/+not-found', '/debate/*'],
    // "index" only means the directory's own address as the last segment
    ['index/faq', '/index/faq'],
  ])('%s → %s', (key, path) => {
    expect(routePath(key)).toBe(path);
  });

  it.each(['_layout', '(main)/_layout', '(main)/(tabs)/_layout'])('layout %s is no address', (key) => {
    expect(routePath(key)).toBeNull();
  });

  it.each(['folder/[id', 'folder/[a-b]', '+html', '_private'])('rejects %s', (key) => {
    expect(() => routePath(key)).toThrow();
  });
});

describe('routeKeyOf', () => {
  it.each([
    ['../routes/(main)/chat/index.tsx', '(main)/chat/index'],
    ['../routes/_layout.tsx', '_layout'],
    ['/src/routes/local-chat/[modelId].tsx', 'local-chat/[modelId]'],
  ])('%s → %s', (file, key) => {
    expect(routeKeyOf(file)).toBe(key);
  });

  it('rejects a file outside routes/', () => {
    expect(() => routeKeyOf('../screens/StartScreen.tsx')).toThrow(/not a route file/);
  });
});

describe('resolveAddress', () => {
  it.each([
    ['/', '/'],
    ['/index.html', '/'],
    ['/index', '/'],
    ['/chat/index.html', '/chat'],
    ['/chat/index', '/chat'],
    ['/login.html', '/login'],
    ['/folder/abc.html', '/folder/abc'],
    ['/folder/abc/wiki.html', '/folder/abc/wiki'],
    ['/(main)/chat/index', '/chat'],
    ['/(main)/(tabs)/assistants.html', '/assistants'],
    ['/%28main%29/chat/index', '/chat'],
    ['/chat/', '/chat'],
    ['/local-chat/abc', '/local-chat/abc'],
    // only the last segment loses ".html"
    ['/docs.html/page', '/docs.html/page'],
  ])('%s → %s', (pathname, address) => {
    expect(resolveAddress(pathname)).toBe(address);
  });
});

/** Compact picture of a tree: "key path" per node, children indented. */
function outline(nodes: RouteNode[], depth = 0): string[] {
  return nodes.flatMap((node) => [
    `${'  '.repeat(depth)}${node.key} ${node.index ? '(index)' : (node.path ?? '(pathless)')}`,
    ...outline(node.children ?? [], depth + 1),
  ]);
}

describe('buildRouteTree', () => {
  it('nests files under the nearest enclosing layout with paths relative to it', () => {
    const tree = buildRouteTree([
      '(main)/(tabs)/assistants',
      'folder/[id]/wiki',
      '(main)/folder/[id]',
      '+not-found',
      '(main)/(tabs)/_layout',
      'index',
      '(main)/_layout',
      '(main)/(tabs)/index',
      '_layout',
      '(main)/profile/index',
    ]);
    expect(outline(tree)).toEqual([
      '_layout /',
      '  folder/[id]/wiki folder/:id/wiki',
      // pages before nested layouts
      '  index (index)',
      '  (main)/_layout (pathless)',
      '    (main)/folder/[id] folder/:id',
      '    (main)/profile/index profile',
      '    (main)/(tabs)/_layout (pathless)',
      '      (main)/(tabs)/assistants assistants',
      '      (main)/(tabs)/index home',
      '  +not-found *',
    ]);
  });

  it('gives a layout below an addressed directory the remaining path', () => {
    const tree = buildRouteTree(['_layout', 'folder/[id]/_layout', 'folder/[id]/wiki', 'folder/[id]/index']);
    expect(outline(tree)).toEqual([
      '_layout /',
      '  folder/[id]/_layout folder/:id',
      '    folder/[id]/index (index)',
      '    folder/[id]/wiki wiki',
    ]);
  });

  it('keeps absolute paths for files that no layout encloses', () => {
    const tree = buildRouteTree(['login', '(auth)/register', 'index', 'debate/[uuid]']);
    expect(outline(tree)).toEqual(['(auth)/register /register', 'debate/[uuid] /debate/:uuid', 'index /', 'login /login']);
  });
});
