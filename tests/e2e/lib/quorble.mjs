// Starts the real program under WebKitWebDriver on a given display, with its own temporary XDG
// directories (so its log can be read back and nothing touches the user's), and drives it.

import { mkdir, mkdtemp, readFile, realpath, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Child, findProcesses, isAlive, stopProcess, waitFor } from './processes.mjs';
import { Session, WebDriverClient } from './webdriver.mjs';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const BINARY = resolve(process.env.QUORBLE_DESKTOP_BIN ?? join(REPO, 'build/quorble-desktop'));
export const APP_ORIGIN = 'quorble://app';
export const IDENTIFIER = 'com.quorble.desktop';

// Without an automation-enabled program, POST /session never answers: it gets its own limit.
const NEW_SESSION_TIMEOUT_MS = 60_000;
const DELETE_SESSION_TIMEOUT_MS = 10_000;
const QUIT_GRACE_MS = 10_000;
const DRIVER_STATUS_TIMEOUT_MS = 2_000;
// Start-up is well under a second on an idle machine; a loaded CI runner may take far longer.
const CLIENT_READY_TIMEOUT_MS = 60_000;

async function freePort() {
  const server = createServer();
  await new Promise((resolve_, reject) => server.listen(0, '127.0.0.1', resolve_).once('error', reject));
  const { port } = server.address();
  await new Promise((resolve_) => server.close(resolve_));
  return port;
}

function childrenOf(parent) {
  return findProcesses(async (pid) => {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold spaces and parentheses: fields resume after the last ')'.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === parent;
  });
}

async function programPid(driverPid, binaryPath) {
  const binary = await realpath(binaryPath);
  for (const pid of await childrenOf(driverPid)) {
    try {
      if ((await realpath(`/proc/${pid}/exe`)) === binary) return pid;
    } catch {
      // not ours to read, or gone
    }
  }
  return undefined;
}

/** Temporary XDG directories for one or more runs of the program; `cleanup` removes them. */
export async function privateDirs(cleanup) {
  const root = await mkdtemp(join(tmpdir(), 'quorble-e2e-'));
  cleanup.add(() => rm(root, { recursive: true, force: true }));
  const dirs = {};
  for (const name of ['data', 'config', 'cache', 'runtime']) {
    dirs[name] = join(root, name);
    await mkdir(dirs[name], { mode: 0o700 });
  }
  return dirs;
}

const INVOKE_SCRIPT = `
  const [name, args, done] = arguments;
  window.__QUORBLE__.invoke(name, args).then(
    (value) => done({ ok: true, value: value === undefined ? null : value }),
    (error) => done({ ok: false, error, type: typeof error }));`;

export class Quorble {
  constructor({ session, pid }) {
    this.session = session;
    this.pid = pid;
  }

  execute(script, args) {
    return this.session.execute(script, args);
  }

  executeAsync(script, args) {
    return this.session.executeAsync(script, args);
  }

  /** Calls the bridge from the page; answers { ok, value } or { ok: false, error, type }. */
  invoke(name, args) {
    return this.session.executeAsync(INVOKE_SCRIPT, [name, args ?? {}]);
  }

  navigate(url) {
    return this.session.navigate(url);
  }

  /**
   * Shows `url` in a new document and waits until the client has rendered it. WebKit's driver may
   * answer a navigation before the load has begun, while the old document is still shown: loading
   * the same address again would then find the old page's elements, and a click meant for the new
   * page would land on the one being replaced (and its answer be lost with it). The old document
   * is marked, so that only a new one counts.
   */
  async open(url) {
    await this.execute('window.__quorbleReplaced = true;');
    await this.navigate(url);
    await waitFor('the new document', async () => (await this.execute('return window.__quorbleReplaced !== true;')) || undefined, {
      timeoutMs: CLIENT_READY_TIMEOUT_MS,
    });
    return this.clientReady();
  }

  /** The shown page: its origin, whether the client has rendered into it, whether it sees the host. */
  pageState() {
    return this.execute(`return {
      origin: location.origin,
      rendered: (document.getElementById('root')?.childElementCount ?? 0) > 0,
      host: '__QUORBLE_INTERNALS__' in window,
    };`);
  }

  /** Waits until the client has rendered an app page; answers its pageState. */
  clientReady() {
    return waitFor(
      'the client to render',
      async () => {
        const state = await this.pageState();
        return state.origin === APP_ORIGIN && state.rendered ? state : undefined;
      },
      { timeoutMs: CLIENT_READY_TIMEOUT_MS },
    );
  }

  async logText() {
    try {
      return await readFile(this.logFile, 'utf8');
    } catch (error) {
      if (error.code === 'ENOENT') return '';
      throw error;
    }
  }

  alive() {
    return isAlive(this.pid);
  }

  /** The id of the program's visible main window, once it has exactly one. */
  mainWindow() {
    let seen = [];
    return waitFor('the main window', async () => {
      const ids = [];
      seen = [];
      for (const id of await this.display.tools.visibleMainWindows()) {
        const pid = await this.display.tools.windowPid(id);
        const type = await this.display.tools.windowType(id);
        seen.push(`${id} (${type}) of ${pid}`);
        // Tooltips and menus carry the program's class too.
        if (pid === this.pid && type === '_NET_WM_WINDOW_TYPE_NORMAL') ids.push(id);
      }
      return ids.length === 1 ? ids[0] : undefined;
    }).catch((error) => {
      throw new Error(`${error.message} of process ${this.pid}; visible: ${seen.join(', ') || 'none'}`);
    });
  }
}

async function startDriver(env, cleanup, extraArgs = []) {
  const port = await freePort();
  const driver = cleanup.track(
    new Child('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1', ...extraArgs], { env }),
  );
  const client = new WebDriverClient(`http://127.0.0.1:${port}`);
  await waitFor('WebKitWebDriver', async () => {
    const status = await client.request('GET', '/status', undefined, DRIVER_STATUS_TIMEOUT_MS);
    return status.ready;
  });
  return { driver, client };
}

function endSessionOnCleanup(session, cleanup) {
  cleanup.add(async () => {
    try {
      await session.delete(DELETE_SESSION_TIMEOUT_MS);
    } catch {
      // the program may have ended already; stopping the driver's process group finishes it
    }
  });
}

/**
 * Starts the program and a WebDriver session on it. By default WebKitWebDriver starts the program
 * itself (--automation); with `attach` the test starts it as its own child, so its exit code can be
 * read from `quorble.exited`, and the driver attaches through the program's inspector server.
 * Pass `dirs` (from privateDirs) to run on the data of an earlier run, `env` for more environment
 * variables, `binary` for another build of the program.
 */
export async function launchQuorble(display, cleanup, { dirs: reused, env: extraEnv, binary = BINARY, attach = false } = {}) {
  const dirs = reused ?? (await privateDirs(cleanup));
  const env = {
    ...display.env,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    // No accessibility bus on a virtual display; GTK would warn about it.
    NO_AT_BRIDGE: '1',
    ...extraEnv,
  };
  const quorble = attach
    ? await launchAttached(binary, env, cleanup)
    : await launchUnderDriver(binary, env, cleanup);
  Object.assign(quorble, { dirs, env, display, binary, logFile: join(dirs.data, IDENTIFIER, 'logs', 'Quorble.log') });
  await quorble.clientReady();
  return quorble;
}

async function launchUnderDriver(binary, env, cleanup) {
  const { driver, client } = await startDriver(env, cleanup);

  // Runs after the session is deleted (cleanup goes newest first): that closes the view, the program
  // quits, and WebKitWebDriver kills whatever is left of it. Whatever outlived all that ends here.
  let pid;
  cleanup.add(async () => {
    if (pid === undefined) return;
    await waitFor('the program to quit', () => !isAlive(pid), { timeoutMs: QUIT_GRACE_MS }).catch(() => undefined);
    await stopProcess(pid);
  });

  const capabilities = {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
  };
  let created;
  try {
    created = await client.request('POST', '/session', capabilities, NEW_SESSION_TIMEOUT_MS);
  } catch (error) {
    throw new Error(`no WebDriver session (${error.message}); driver said: ${driver.stderr}`);
  }
  const session = new Session(client, created.sessionId);
  endSessionOnCleanup(session, cleanup);

  pid = await waitFor('the program under the driver', () => programPid(driver.pid, binary));
  return new Quorble({ session, pid });
}

async function launchAttached(binary, env, cleanup) {
  const inspectorPort = await freePort();
  const program = cleanup.track(
    new Child(binary, ['--automation'], { env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` } }),
  );
  const { driver, client } = await startDriver(env, cleanup, [`--target=127.0.0.1:${inspectorPort}`]);
  // The inspector server listens once the program has started; until then the driver refuses.
  const created = await waitFor(
    'a WebDriver session on the program',
    async () => {
      if (!isAlive(program.pid)) throw new Error(`the program ended: ${program.stderr}`);
      return client.request('POST', '/session', { capabilities: { alwaysMatch: {} } }, NEW_SESSION_TIMEOUT_MS);
    },
    { timeoutMs: NEW_SESSION_TIMEOUT_MS, intervalMs: 250 },
  ).catch((error) => {
    throw new Error(`${error.message}; driver said: ${driver.stderr}`);
  });
  const session = new Session(client, created.sessionId);
  endSessionOnCleanup(session, cleanup);
  const quorble = new Quorble({ session, pid: program.pid });
  quorble.exited = program.exited;
  return quorble;
}
