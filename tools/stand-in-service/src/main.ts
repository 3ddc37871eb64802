/**
 * Starts the stand-in of the Quorble service on 127.0.0.1.
 *   npm --prefix tools/stand-in-service start [-- --port N] [-- --client DIR]
 * The port also comes from QUORBLE_STANDIN_PORT (0 picks a free one); see options.ts for the rest.
 */
import { serve } from '@hono/node-server';
import type { AddressInfo } from 'node:net';
import { createStandIn } from './app.ts';
import { readOptions } from './options.ts';

const HOST = '127.0.0.1';
const options = readOptions(process.argv.slice(2), process.env);
const standIn = createStandIn(options);

const server = serve({ fetch: standIn.app.fetch, hostname: HOST, port: options.port }, (info: AddressInfo) => {
  const origin = `http://${HOST}:${info.port}`;
  standIn.setOrigin(origin);
  const client = options.clientDir ? `, serving the client from ${options.clientDir}` : '';
  console.log(`stand-in service listening on ${origin}/${client}`);
});
server.on('error', (error) => {
  console.error(`stand-in service: ${error.message}`);
  process.exit(1);
});

function stop() {
  standIn.deps.faults.release();
  // Open answer and global streams end, so that close() need not wait for them.
  standIn.deps.generation.reset();
  standIn.deps.events.dropAll();
  server.close(() => process.exit(0));
  // Keep-alive connections of a browser would hold close() open; do not wait for them long.
  setTimeout(() => process.exit(0), 1000).unref();
}
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
