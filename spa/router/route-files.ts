/**
 * File-based routing rules: how a file under routes/ becomes a client address and where it nests.
 *
 * Kept free of React and of the router library so that the rules can be checked on their own and
 * mirrored by the host's asset packer, which derives the addresses it serves from the same files.
 *
 * - `_layout` wraps every route in its directory and below; it is not an address itself.
 * - `(group)` directories vanish from the address.
 * - `[param]` becomes the path parameter `:param`.
 * - `index` is its directory's own address.
 * - `+not-found` catches every address under its directory that nothing else matches.
 */

export type RouteFileKind = 'layout' | 'page' | 'not-found';

/** One route object to hand to the router, before any module is attached to it. */
export interface RouteNode {
  /** The file's path under routes/ without extension, e.g. "(main)/chat/index". Unique, so also the route id. */
  key: string;
  kind: RouteFileKind;
  /** Relative to the parent node, absolute for a top-level node; absent for pathless layouts and index pages. */
  path?: string;
  index?: true;
  children?: RouteNode[];
}

const ROUTE_FILE = /(?:^|\/)routes\/(.+)\.tsx$/;
const PARAM = /^\[([A-Za-z_$][\w$]*)\]$/;
// The web view may hand over a group segment percent-encoded.
const GROUP = /^(?:\(|%28).+(?:\)|%29)$/i;

/** "../routes/(main)/chat/index.tsx" → "(main)/chat/index". */
export function routeKeyOf(file: string): string {
  const match = ROUTE_FILE.exec(file);
  if (!match?.[1]) throw new Error(`not a route file: "${file}"`);
  return match[1];
}

export function routeKindOf(key: string): RouteFileKind {
  const name = key.slice(key.lastIndexOf('/') + 1);
  if (name === '_layout') return 'layout';
  if (name === '+not-found') return 'not-found';
  // Reserve the other special prefixes instead of silently turning them into addresses.
  if (name.startsWith('_') || name.startsWith('+')) {
    throw new Error(`unsupported special route file "${key}"`);
  }
  return 'page';
}

function isGroup(segment: string): boolean {
  return GROUP.test(segment);
}

function addressSegment(segment: string, key: string): string {
  const param = PARAM.exec(segment);
  if (param) return `:${param[1]}`;
  if (segment.includes('[') || segment.includes(']')) {
    throw new Error(`malformed path parameter "${segment}" in route file "${key}"`);
  }
  return segment;
}

function dirSegments(key: string): string[] {
  return key.split('/').slice(0, -1);
}

/**
 * Route files whose address is not their file name. The start screen ("index") and the tabs' home
 * ("(main)/(tabs)/index") would both be "/": the start screen keeps "/" and decides where to go,
 * and the home, the chat list, lives at "/home".
 */
const ADDRESS_OVERRIDES: Readonly<Record<string, readonly string[]>> = {
  '(main)/(tabs)/index': ['home'],
};

/** The signed-in home (the chat list). */
export const HOME_PATH = '/home';

/** "New chat": pick assistants or a person, and the chat opens. Ctrl+N and every "New chat" lead here. */
export const NEW_CHAT_PATH = '/chat-create';

/** The address of one chat: the chat screen takes the chat's id from the query. */
export function chatPath(chatId: string): string {
  return `/chat?id=${encodeURIComponent(chatId)}`;
}

/** Address segments of a route file (or, for a layout, of its directory). */
function addressSegmentsOf(key: string): string[] {
  const override = ADDRESS_OVERRIDES[key];
  if (override) return [...override];
  const kind = routeKindOf(key);
  const segments = kind === 'layout' ? dirSegments(key) : key.split('/');
  const out: string[] = [];
  segments.forEach((segment, i) => {
    if (isGroup(segment)) return;
    const last = kind !== 'layout' && i === segments.length - 1;
    if (last && kind === 'not-found') out.push('*');
    else if (last && segment === 'index') return;
    else out.push(addressSegment(segment, key));
  });
  return out;
}

/**
 * The router path of a route file: "local-chat/[modelId]" → "/local-chat/:modelId",
 * "(main)/chat/index" → "/chat", "+not-found" → "*". Layouts are no address: null.
 */
export function routePath(key: string): string | null {
  if (routeKindOf(key) === 'layout') return null;
  const segments = addressSegmentsOf(key);
  if (segments.length === 1 && segments[0] === '*') return '*';
  return `/${segments.join('/')}`;
}

/**
 * The client address that a location handed over by the host stands for. The host loads the page as
 * "/index.html" or "/chat/index.html", and also under a route file's own name with its groups
 * ("/(main)/chat/index"); the router only knows "/" and "/chat".
 */
export function resolveAddress(pathname: string): string {
  const segments = pathname.split('/').filter((segment) => segment !== '');
  const last = segments.pop();
  if (last !== undefined) {
    const bare = last.replace(/\.html$/i, '');
    if (bare !== '') segments.push(bare);
  }
  const kept = segments.filter((segment) => !isGroup(segment));
  if (kept[kept.length - 1] === 'index') kept.pop();
  return `/${kept.join('/')}`;
}

function parentDir(dir: string): string | null {
  if (dir === '') return null;
  const slash = dir.lastIndexOf('/');
  return slash < 0 ? '' : dir.slice(0, slash);
}

const KIND_ORDER: Record<RouteFileKind, number> = { page: 0, layout: 1, 'not-found': 2 };

// The router breaks a tie between equally specific paths by order, so pages sit before nested
// layouts: when two files claim one address, the file with fewer layouts above it wins.
function byKindThenKey(a: RouteNode, b: RouteNode): number {
  return KIND_ORDER[a.kind] - KIND_ORDER[b.kind] || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);
}

/** Nests route files under their layouts and gives each its path relative to its parent. */
export function buildRouteTree(keys: readonly string[]): RouteNode[] {
  const layoutByDir = new Map<string, string>();
  for (const key of keys) {
    if (routeKindOf(key) === 'layout') layoutByDir.set(dirSegments(key).join('/'), key);
  }

  const enclosingLayout = (key: string): string | undefined => {
    const ownDir = dirSegments(key).join('/');
    // A layout's parent is the layout of an enclosing directory, never itself.
    let dir = routeKindOf(key) === 'layout' ? parentDir(ownDir) : ownDir;
    while (dir !== null) {
      const layout = layoutByDir.get(dir);
      if (layout !== undefined) return layout;
      dir = parentDir(dir);
    }
    return undefined;
  };

  const nodes = new Map<string, RouteNode>();
  const topLevel: RouteNode[] = [];
  for (const key of keys) nodes.set(key, { key, kind: routeKindOf(key) });

  for (const key of keys) {
    const node = nodes.get(key)!;
    const segments = addressSegmentsOf(key);
    const parentKey = enclosingLayout(key);
    if (parentKey === undefined) {
      node.path = `/${segments.join('/')}`;
      topLevel.push(node);
      continue;
    }
    const parent = nodes.get(parentKey)!;
    // The parent's directory encloses this file's, so its address is a prefix of this one's.
    const relative = segments.slice(addressSegmentsOf(parentKey).length);
    if (relative.length > 0) node.path = relative.join('/');
    else if (node.kind !== 'layout') node.index = true;
    (parent.children ??= []).push(node);
  }

  for (const node of nodes.values()) node.children?.sort(byKindThenKey);
  return topLevel.sort(byKindThenKey);
}
