/**
 * Where "back" leads from each screen. With pages of the app behind it in the history, back is the
 * previous page; a screen opened first (a link from outside, a reload, an address typed) has no
 * such page, so back leads to the screen it belongs to instead: the list it is an entry of, or home.
 *
 * Free of React so that the table can be checked against the route files on its own.
 */
import { generatePath, matchRoutes } from 'react-router-dom';
import { HOME_PATH, routePath } from './route-files';

/**
 * Every page route file, by key, with the address of its parent screen (":param" filled in from
 * the screen's own address), or null for a top-level screen: the start, sign-in and the screens
 * the navigation lists, which are always one click away in the sidebar or the tab bar.
 */
export const PARENT_SCREENS: Readonly<Record<string, string | null>> = {
  index: null,
  login: null,
  register: '/login',
  'forgot-password': '/login',
  'reset-password': '/login',
  'verify-email': '/login',
  'email-verified': '/login',
  'oauth/callback': '/login',

  '(main)/(tabs)/index': null,
  '(main)/(tabs)/assistants': null,
  '(main)/(tabs)/assistant-groups': null,
  '(main)/(tabs)/folders': null,
  '(main)/(tabs)/files': null,
  '(main)/(tabs)/archive': null,
  '(main)/(tabs)/contacts': null,
  '(main)/notifications/index': null,
  '(main)/profile/index': null,

  '(main)/chat/index': HOME_PATH,
  'chat-create': HOME_PATH,
  'assistant/create': '/assistants',
  'assistant/marketplace': '/assistants',
  '(main)/assistant-folder/[id]': '/assistant-groups',
  'assistant-folder/create': '/assistant-groups',
  '(main)/folder/[id]': '/folders',
  'folder/create': '/folders',
  'folder/[id]/wiki': '/folder/:id',
  'folder/[id]/kanban': '/folder/:id',
  'local-chat/[modelId]': '/profile/local-models',
  '(main)/profile/change-password': '/profile',
  '(main)/profile/debug-logs': '/profile',
  '(main)/profile/local-models': '/profile',
  '(main)/profile/nickname': '/profile',
  '(main)/profile/two-factor': '/profile',
  'debate/index': HOME_PATH,
  'debate/[uuid]': '/debate',
  '(main)/call/[id]': HOME_PATH,
  'call/join/[code]': HOME_PATH,
  '(main)/contact/[id]': '/contacts',
  '(main)/invites/index': '/contacts',
  '(main)/notifications/settings': '/notifications',
  'file/[id]': '/files',
  'shared/[shareId]': HOME_PATH,
  'presentation/index': HOME_PATH,
  modal: HOME_PATH,
  '+not-found': HOME_PATH,
};

const ROUTES = Object.keys(PARENT_SCREENS).map((key) => ({ id: key, path: routePath(key)! }));

/** The route file whose screen shows at `pathname`, or null when none does. */
export function routeKeyAt(pathname: string): string | null {
  return matchRoutes(ROUTES, pathname)?.at(-1)?.route.id ?? null;
}

/** The parent screen's address for the screen at `pathname`, or null for a top-level screen. */
export function parentAddress(pathname: string): string | null {
  const match = matchRoutes(ROUTES, pathname)?.at(-1);
  if (!match) return null;
  const parent = PARENT_SCREENS[match.route.id];
  if (parent === null || parent === undefined) return null;
  return generatePath(parent, match.params as Record<string, string>);
}

/** A screen that the sidebar and the tab bar lead to, so it needs no back control of its own. */
export function isTopLevel(pathname: string): boolean {
  const key = routeKeyAt(pathname);
  return key !== null && PARENT_SCREENS[key] === null;
}
