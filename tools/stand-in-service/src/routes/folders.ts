/** The user's chat folders: the list with unread counts, their sync status, and filing chats. */
import { Hono } from 'hono';
import { type Deps, type Env, invalid, jsonBody, notFound, text } from '../http.ts';
import { requireUser } from './account.ts';

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

export function folderRoutes(deps: Deps) {
  const { chats, present } = deps;
  const app = new Hono<Env>();
  const auth = requireUser(deps);
  app.use('/chat/folders', auth);
  app.use('/chat/folder/*', auth);
  app.use('/folders/*', auth);

  const listOf = (userId: number) => chats.foldersOf(userId).map((f) => present.folder(f));
  const own = (userId: number, id: string) => {
    const folder = chats.folders.get(id);
    return folder?.ownerId === userId ? folder : undefined;
  };
  const fields = (body: Record<string, unknown>) => {
    const errors: Record<string, string[]> = {};
    const name = text(body.name).trim();
    if (!name) errors.name = ['The name field is required.'];
    const color = body.color === undefined || body.color === '' ? undefined : text(body.color);
    if (color !== undefined && !HEX_COLOR.test(color)) errors.color = ['The colour must look like #3b82f6.'];
    return { errors, name, color };
  };

  app.get('/chat/folders', (c) => c.json({ data: listOf(c.get('user').id) }));

  app.post('/chat/folder/create', async (c) => {
    const { errors, name, color } = fields(await jsonBody(c));
    if (Object.keys(errors).length) return invalid(c, errors);
    return c.json({ data: present.folder(chats.addFolder(c.get('user').id, name, color)) }, 201);
  });

  app.post('/chat/folder/update/:id', async (c) => {
    const folder = own(c.get('user').id, c.req.param('id'));
    if (!folder) return notFound(c, 'Folder not found.');
    const { errors, name, color } = fields(await jsonBody(c));
    if (Object.keys(errors).length) return invalid(c, errors);
    folder.name = name;
    if (color !== undefined) folder.color = color;
    return c.json({ data: present.folder(folder) });
  });

  app.delete('/chat/folder/delete/:id', (c) => {
    const me = c.get('user').id;
    const folder = own(me, c.req.param('id'));
    if (!folder) return notFound(c, 'Folder not found.');
    chats.folders.delete(folder.id);
    for (const chat of chats.chatsOf(me)) if (chat.folderOf.get(me) === folder.id) chat.folderOf.delete(me);
    return c.json({ status: 'success' });
  });

  app.post('/chat/folder/reorder', async (c) => {
    const me = c.get('user').id;
    const list = (await jsonBody(c)).folders;
    const entries = Array.isArray(list) ? (list as { id?: unknown; sort_order?: unknown }[]) : null;
    if (!entries || entries.some((e) => !own(me, String(e?.id)) || typeof e.sort_order !== 'number')) {
      return invalid(c, { folders: ['Every entry needs one of your folders and a sort_order.'] });
    }
    for (const e of entries) own(me, String(e.id))!.sortOrder = e.sort_order as number;
    return c.json({ data: listOf(me) });
  });

  for (const [action, attach] of [['attach-chat', true], ['detach-chat', false]] as const) {
    app.get(`/chat/folder/${action}/:folder/:chat`, (c) => {
      const me = c.get('user').id;
      const folder = own(me, c.req.param('folder'));
      const chat = chats.chatFor(me, c.req.param('chat'));
      if (!folder || !chat) return notFound(c, 'Folder or chat not found.');
      if (attach) chat.folderOf.set(me, folder.id);
      else if (chat.folderOf.get(me) === folder.id) chat.folderOf.delete(me);
      return attach ? c.json({ data: present.folder(folder) }) : c.json({ status: 'success' });
    });
  }

  // No folder of the stand-in has a master chat; folders of other users are left out of the map.
  const notSynced = { is_synced: false, master_chat: null };
  app.get('/folders/sync-status-bulk', (c) => {
    const me = c.get('user').id;
    const ids = (c.req.query('folder_ids') ?? '').split(',').map((id) => id.trim()).filter(Boolean);
    const data: Record<string, typeof notSynced> = {};
    for (const id of ids) if (own(me, id)) data[id] = notSynced;
    return c.json({ data });
  });
  app.get('/folders/:id/sync-status', (c) => {
    if (!own(c.get('user').id, c.req.param('id'))) return notFound(c, 'Folder not found.');
    return c.json({ data: notSynced });
  });

  return app;
}
