// The command line, limited to the flags the desktop host passes when it
// starts a local model server.
import { isIP } from 'node:net';
import { parseArgs } from 'node:util';

export const usage = `usage: server.mjs --model PATH --port N [--host 127.0.0.1] [--ctx-size N] [--n-gpu-layers N]

  --model PATH        GGUF model file to serve
  --port N            port to listen on (0 picks a free one)
  --host ADDR         loopback address to bind (default 127.0.0.1)
  --ctx-size N        context size in tokens (0: the model's trained size)
  --n-gpu-layers N    accepted for compatibility; inference runs on the CPU`;

export class UsageError extends Error {}

function integer(name, text, min, max) {
  if (!/^-?\d+$/.test(text)) throw new UsageError(`--${name} must be an integer, got "${text}"`);
  const value = Number(text);
  if (value < min || value > max) throw new UsageError(`--${name} must be from ${min} to ${max}, got ${text}`);
  return value;
}

// The server has no authentication, so it must never be reachable from
// another machine.
function loopbackHost(host) {
  if (host === 'localhost') return '127.0.0.1';
  if (isIP(host) === 4 && host.startsWith('127.')) return host;
  if (host === '::1') return host;
  throw new UsageError(`--host must be a loopback address, got "${host}"`);
}

export function parseOptions(argv) {
  let values;
  try {
    ({ values } = parseArgs({
      args: argv,
      strict: true,
      allowPositionals: false,
      options: {
        model: { type: 'string' },
        host: { type: 'string', default: '127.0.0.1' },
        port: { type: 'string' },
        'ctx-size': { type: 'string', default: '0' },
        'n-gpu-layers': { type: 'string', default: '0' },
      },
    }));
  } catch (error) {
    throw new UsageError(error.message);
  }
  if (!values.model) throw new UsageError('--model is required');
  if (values.port === undefined) throw new UsageError('--port is required');
  return {
    model: values.model,
    host: loopbackHost(values.host),
    port: integer('port', values.port, 0, 65535),
    ctxSize: integer('ctx-size', values['ctx-size'], 0, 2 ** 32 - 1),
    // -1 is llama.cpp's "as many as fit".
    gpuLayers: integer('n-gpu-layers', values['n-gpu-layers'], -1, 2 ** 32 - 1),
  };
}
