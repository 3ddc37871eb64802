import { matchRoutes } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { createRouteObjects, type RouteModule } from './route-table';

const modules = import.meta.glob<RouteModule>('../routes/**/*.tsx');
const routes = createRouteObjects(modules);

function matchedIds(address: string) {
  return (matchRoutes(routes, address) ?? []).map((match) => match.route.id);
}

describe('route table of the client', () => {
  it.each([
    ['/', ['_layout', 'index']],
    ['/home', ['_layout', '(main)/_layout', '(main)/(tabs)/_layout', '(main)/(tabs)/index']],
    ['/login', ['_layout', 'login']],
    ['/assistants', ['_layout', '(main)/_layout', '(main)/(tabs)/_layout', '(main)/(tabs)/assistants']],
    ['/chat', ['_layout', '(main)/_layout', '(main)/chat/index']],
    ['/profile/local-models', ['_layout', '(main)/_layout', '(main)/profile/local-models']],
    ['/local-chat/abc', ['_layout', 'local-chat/[modelId]']],
    // a static segment outranks a parameter, whichever layout either sits under
    ['/folder/create', ['_layout', 'folder/create']],
    ['/folder/f1', ['_layout', '(main)/_layout', '(main)/folder/[id]']],
    ['/folder/f1/kanban', ['_layout', 'folder/[id]/kanban']],
    ['/call/join/XY12', ['_layout', 'call/join/[code]']],
    ['/call/c1', ['_layout', '(main)/_layout', '(main)/call/[id]']],
    ['/no/such/page', ['_layout', '+not-found']],
  ])('%s → %j', (address, ids) => {
    expect(matchedIds(address)).toEqual(ids);
  });

  it('passes path parameters under their file names', () => {
    const matches = matchRoutes(routes, '/local-chat/llama-3b')!;
    expect(matches.at(-1)!.params).toEqual({ modelId: 'llama-3b' });
  });

  // Loading every route transforms the whole client on first import: on a busy machine that takes
  // longer than the default five seconds, which is no fault of the routes.
  it('every route file exports a component as default', { timeout: 60_000 }, async () => {
    const files = Object.keys(modules);
    expect(files.length).toBeGreaterThan(40);
    for (const file of files) {
      const module = await modules[file]!();
      expect(typeof module.default, file).toBe('function');
    }
  });
});
