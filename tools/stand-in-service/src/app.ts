/** Puts the stand-in together: CORS, the fault switches, the service's routes and the client files. */
import { Hono } from 'hono';
import { cors } from 'hono/cors';
import { clientFiles } from './client-files.ts';
import { Faults } from './faults.ts';
import type { Deps } from './http.ts';
import type { Options } from './options.ts';
import { isAllowedOrigin } from './origins.ts';
import { Announcer } from './chat/announce.ts';
import { ChatStore } from './chat/chats.ts';
import { EventLog } from './chat/events.ts';
import { People } from './chat/people.ts';
import { Generation } from './chat/generation.ts';
import { Presenter } from './chat/present.ts';
import { seedChats, seedPeople } from './chat/seed.ts';
import { accountRoutes } from './routes/account.ts';
import { assistantRoutes } from './routes/assistants.ts';
import { chatRoutes, chatRoutesV2 } from './routes/chats.ts';
import { fileRoutes } from './routes/files.ts';
import { folderRoutes } from './routes/folders.ts';
import { globalStreamRoutes } from './routes/global.ts';
import { chatInviteRoutes } from './routes/invites.ts';
import { peopleRoutes } from './routes/people.ts';
import { type LocalCompletion, localAnswerRoutes, sendingRoutes } from './routes/sending.ts';
import { streamRoutes } from './routes/streams.ts';
import { authRoutes } from './routes/auth.ts';
import { controlRoutes } from './routes/control.ts';
import { googleRoutes } from './routes/google.ts';
import { identityRoutes } from './routes/identity.ts';
import { Store } from './store.ts';

export interface StandIn {
  app: Hono;
  deps: Deps;
  /** Called once the port is known. */
  setOrigin(origin: string): void;
}

export function createStandIn(options: Options): StandIn {
  let origin = `http://127.0.0.1:${options.port}`;
  const store = new Store(options);
  const chats = new ChatStore();
  const faults = new Faults();
  const generation = new Generation(chats);
  const people = new People();
  const events = new EventLog();
  const present = new Presenter(chats, store.users);
  const chatInvites = new Map<string, Map<number, number>>();
  const localCompletions: LocalCompletion[] = [];
  const reset = () => {
    generation.reset();
    events.reset();
    faults.reset();
    store.reset();
    chats.clear();
    people.clear();
    chatInvites.clear();
    localCompletions.length = 0;
    const id = (email: string) => store.findByEmail(email)!.id;
    seedChats(chats, { ada: id('ada@quorble.test'), tess: id('tess@quorble.test') });
    seedPeople(people, chats, { ada: id('ada@quorble.test'), tess: id('tess@quorble.test') });
  };
  const deps: Deps = {
    options,
    store,
    faults,
    chats,
    present,
    generation,
    people,
    events,
    announce: new Announcer(chats, people, events, present, store.users),
    chatInvites,
    reset,
    apiOrigin: () => origin,
    clientOrigin: () => options.clientOrigin ?? origin,
  };
  reset();
  const photos = new Map<string, { type: string; bytes: Uint8Array }>();

  const app = new Hono();
  if (options.logRequests) {
    app.use('*', async (c, next) => {
      await next();
      console.log(`${c.req.method} ${c.req.path} ${c.res.status}`);
    });
  }
  app.use(
    '*',
    cors({
      origin: (requestOrigin) => (isAllowedOrigin(requestOrigin, options.extraOrigins) ? requestOrigin : null),
      credentials: true,
      allowMethods: ['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'OPTIONS'],
      // "Cache-Control" and "Last-Event-ID" come with the event streams.
      allowHeaders: ['Authorization', 'Content-Type', 'Accept', 'X-Requested-With', 'Cache-Control', 'Last-Event-ID'],
      // The client reads the wait time of a 429 from this header when the body has none.
      exposeHeaders: ['Retry-After'],
      maxAge: 600,
    }),
  );
  app.use('*', deps.faults.middleware());

  app.get('/health', (c) => c.json({ status: 'ok' }));
  app.route('/__control', controlRoutes(deps, localCompletions));
  app.route('/auth', identityRoutes(deps));
  app.route('/', googleRoutes(deps));
  app.route('/app/api/auth', authRoutes(deps));
  // Before the account routes: downloads take the token from the query too.
  app.route('/app/api/v1', fileRoutes(deps));
  app.route('/app/api/v1', accountRoutes(deps, photos));
  app.route('/app/api/v1', assistantRoutes(deps));
  // Before the chat routes, whose /chat/group/{id} would take "invites" for an id.
  app.route('/app/api/v1', chatInviteRoutes(deps));
  app.route('/app/api/v1', chatRoutes(deps));
  app.route('/app/api/v1', folderRoutes(deps));
  app.route('/app/api/v1', sendingRoutes(deps));
  app.route('/app/api/v2', chatRoutesV2(deps));
  app.route('/app/api/v2', localAnswerRoutes(deps, localCompletions));
  app.route('/app/api/v2', peopleRoutes(deps));
  app.route('/app', streamRoutes(deps));
  app.route('/app', globalStreamRoutes(deps));
  app.get('/app/storage/photos/:name', (c) => {
    const photo = photos.get(c.req.param('name'));
    return photo ? c.body(photo.bytes as Uint8Array<ArrayBuffer>, 200, { 'Content-Type': photo.type }) : c.json({ message: 'Not found' }, 404);
  });

  const notFound = () => new Response(JSON.stringify({ message: 'Not found' }), { status: 404, headers: { 'Content-Type': 'application/json' } });
  app.all('/app/*', (c) => c.json({ message: 'Not found' }, 404));
  app.all('/auth/*', (c) => c.json({ error: 'not_found', error_description: 'Not found' }, 404));
  if (options.clientDir) {
    const serve = clientFiles(options.clientDir);
    app.get('*', serve);
  }
  app.notFound(() => notFound());

  return { app, deps, setOrigin: (o) => (origin = o) };
}
