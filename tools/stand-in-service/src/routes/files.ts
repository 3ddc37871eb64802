/** Files the user uploads to attach to messages, and their download. */
import { Hono } from 'hono';
import { bodyLimit } from 'hono/body-limit';
import { type Deps, type Env, invalid, notFound } from '../http.ts';
import { requireUser } from './account.ts';

// Room for the multipart framing around the file itself.
const FORM_OVERHEAD = 64 * 1024;

export function fileRoutes(deps: Deps) {
  const { chats, present } = deps;
  const app = new Hono<Env>();
  const tooLarge = () => `The file may not be larger than ${Math.round(chats.uploadLimitBytes / (1024 * 1024))} MB.`;

  // Mounted before the account routes, whose sign-in check takes the token from the header only.
  app.use('/user/file/upload', requireUser(deps));
  // Also reached by <img> and links, which cannot send a header: the token may come in the query.
  app.use('/user/file/:id/download', requireUser(deps, { allowQuery: true }));

  // The limit is read per request: tests change it.
  app.post(
    '/user/file/upload',
    (c, next) => bodyLimit({ maxSize: chats.uploadLimitBytes + FORM_OVERHEAD, onError: (c2) => c2.json({ message: tooLarge() }, 413) })(c, next),
    async (c) => {
      const form = await c.req.parseBody().catch(() => null);
      const file = form?.file;
      if (!(file instanceof File)) return invalid(c, { file: ['The file field is required.'] });
      if (file.size > chats.uploadLimitBytes) return c.json({ message: tooLarge() }, 413);
      const name = file.name.replace(/[\u0000-\u001f/\\]/g, '_').slice(0, 255) || 'file';
      const stored = chats.addFile(c.get('user').id, name, file.type || 'application/octet-stream', new Uint8Array(await file.arrayBuffer()));
      return c.json({ data: present.file(stored, deps.apiOrigin()) }, 201);
    },
  );

  app.get('/user/file/:id/download', (c) => {
    const file = chats.files.get(c.req.param('id'));
    if (!file || !chats.canReadFile(c.get('user').id, file)) return notFound(c, 'File not found.');
    return c.body(file.bytes as Uint8Array<ArrayBuffer>, 200, {
      'Content-Type': file.type,
      'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(file.name)}`,
      'X-Content-Type-Options': 'nosniff',
    });
  });

  return app;
}
