/** Puts the stand-in together: CORS, the fault switches, the service's routes and the client files. */
import { Hono } from 'hono';
import { cors } from 'hono/cors';
import { clientFiles } from './client-files.ts';
import { Faults } from './faults.ts';
import type { Deps } from './http.ts';
import type { Options } from './options.ts';
import { isAllowedOrigin } from './origins.ts';
import { accountRoutes } from './routes/account.ts';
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
  const deps: Deps = {
    options,
    store: new Store(options),
    faults: new Faults(),
    apiOrigin: () => origin,
    clientOrigin: () => options.clientOrigin ?? origin,
  };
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
      allowHeaders: ['Authorization', 'Content-Type', 'Accept', 'X-Requested-With'],
      // The client reads the wait time of a 429 from this header when the body has none.
      exposeHeaders: ['Retry-After'],
      maxAge: 600,
    }),
  );
  app.use('*', deps.faults.middleware());

  app.get('/health', (c) => c.json({ status: 'ok' }));
  app.route('/__control', controlRoutes(deps));
  app.route('/auth', identityRoutes(deps));
  app.route('/', googleRoutes(deps));
  app.route('/app/api/auth', authRoutes(deps));
  app.route('/app/api/v1', accountRoutes(deps, photos));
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
