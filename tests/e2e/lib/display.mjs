// A virtual X display with a window manager: without one nothing honours minimise, maximise or close
// requests. xdotool, wmctrl, xprop and xwininfo read and drive window state from outside.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { Child, waitFor } from './processes.mjs';

const run = promisify(execFile);

export const SCREEN = '1280x800x24';
const X_TOOL_TIMEOUT_MS = 10_000;
// Each normally ready in well under a second.
const READY_TIMEOUT_MS = 15_000;
const START_ATTEMPTS = 3;

function readDisplayNumber(xvfb) {
  return new Promise((resolve, reject) => {
    let text = '';
    const pipe = xvfb.process.stdio[3];
    pipe.on('data', (chunk) => {
      text += chunk.toString();
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.exited.then(({ code, error }) => {
      const why = error?.message ?? `code ${code}`;
      reject(new Error(`Xvfb ended before reporting its display (${why}): ${xvfb.stderr}`));
    });
  });
}

/** Starts Xvfb on a free display number (it picks one itself and reports it on fd 3) and openbox on it. */
export async function startDisplay(cleanup, { screen = SCREEN } = {}) {
  const xvfb = cleanup.track(
    new Child('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    }),
  );
  const display = await readDisplayNumber(xvfb);
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  const tools = new XTools(env);
  await startUntilReady(cleanup, 'the window manager', () => new Child('openbox', ['--sm-disable'], { env }), async () =>
    /window id/.test(await tools.xprop(['-root', '_NET_SUPPORTING_WM_CHECK'])),
  );
  return { display, env, tools };
}

// Where the system tray sits: a strip at the bottom right, outside the program's default window
// (1280 × 800 at the top left) on a screen larger than that.
const TRAY_WIDTH_PX = 120;
const TRAY_HEIGHT_PX = 32;

/**
 * Starts an XEmbed system tray (Debian's trayer) on the display and waits until it shows. It takes
 * the tray selection before its window can be mapped (the window manager maps it in a round trip
 * of its own), so a program started afterwards finds the tray.
 */
export function startSystemTray(display, cleanup) {
  const args = ['--edge', 'bottom', '--align', 'right', '--widthtype', 'pixel', '--width', String(TRAY_WIDTH_PX),
    '--heighttype', 'pixel', '--height', String(TRAY_HEIGHT_PX), '--SetDockType', 'true'];
  return startUntilReady(cleanup, 'the system tray', () => new Child('trayer', args, { env: display.env }), () =>
    display.tools.systemTrayShown(),
  );
}

/**
 * Starts a program on the display until it shows that it is ready. Now and then one started right
 * after the server or the window manager never gets there, and says nothing (openbox never taking
 * the screen, trayer never mapping its panel), where the next one does.
 */
async function startUntilReady(cleanup, what, start, ready) {
  let said = '';
  for (let attempt = 1; ; attempt += 1) {
    const child = cleanup.track(start());
    try {
      await waitFor(what, ready, { timeoutMs: READY_TIMEOUT_MS });
      return child;
    } catch (error) {
      said += ` [attempt ${attempt}: ${child.stderr || 'nothing'}]`;
      await child.stop();
      if (attempt === START_ATTEMPTS) throw new Error(`${error.message}; ${child.command} said:${said}`);
    }
  }
}

export class XTools {
  constructor(env) {
    this.env = env;
  }

  async #run(command, args) {
    const { stdout } = await run(command, args, { env: this.env, timeout: X_TOOL_TIMEOUT_MS });
    return stdout;
  }

  xprop(args) {
    return this.#run('xprop', args);
  }

  /** Visible top-level windows of the program: its main window (the tray's fallback icon has another class). */
  async visibleMainWindows() {
    try {
      const out = await this.#run('xdotool', ['search', '--onlyvisible', '--classname', '^quorble-desktop$']);
      return out.split(/\s+/).filter(Boolean).map(Number);
    } catch (error) {
      if (error.code === 1) return []; // xdotool answers 1 when nothing matches
      throw error;
    }
  }

  async systemTrayShown() {
    try {
      return (await this.#run('xdotool', ['search', '--onlyvisible', '--class', '^trayer$'])).trim() !== '';
    } catch (error) {
      if (error.code === 1) return false;
      throw error;
    }
  }

  /** The program's icon in the XEmbed system tray: the window the tray embedded, named by the icon's id. */
  async trayIcon() {
    try {
      const out = await this.#run('xdotool', ['search', '--onlyvisible', '--classname', '^quorble-tray$']);
      return Number(out.split(/\s+/).filter(Boolean)[0] ?? 0) || undefined;
    } catch (error) {
      if (error.code === 1) return undefined;
      throw error;
    }
  }

  /** A real click with `button` in the middle of a window. */
  async click(windowId, button) {
    const out = await this.#run('xdotool', ['getwindowgeometry', String(windowId)]);
    const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(out);
    await this.#run('xdotool', [
      'mousemove', '--window', String(windowId), String(Math.floor(width / 2)), String(Math.floor(height / 2)),
      'click', String(button),
    ]);
  }

  /** Visible pop-up menus of the program (GTK gives them the program's class). */
  async popupMenus() {
    let ids;
    try {
      ids = (await this.#run('xdotool', ['search', '--onlyvisible', '--classname', '^quorble-desktop$'])).split(/\s+/).filter(Boolean);
    } catch (error) {
      if (error.code === 1) return [];
      throw error;
    }
    const menus = [];
    for (const id of ids) {
      if ((await this.windowType(id)) === '_NET_WM_WINDOW_TYPE_POPUP_MENU') menus.push(Number(id));
    }
    return menus;
  }

  /** The mean colour of what a window shows, as [red, green, blue] in 0..255 (ImageMagick's import). */
  async meanColour(windowId) {
    const out = await this.#run('import', ['-window', String(windowId), '-resize', '1x1!', 'txt:-']);
    // "# ImageMagick pixel enumeration: 1,1,<maximum>,srgb" then "0,0: (r,g,b) …" on that scale.
    const maximum = Number(/enumeration: \d+,\d+,(\d+)/.exec(out)[1]);
    const [, r, g, b] = /0,0: \(([\d.]+),([\d.]+),([\d.]+)/.exec(out);
    return [r, g, b].map((v) => Math.round((Number(v) * 255) / maximum));
  }

  /** Saves what a window shows as a PNG file (ImageMagick's import). */
  async screenshot(windowId, pngPath) {
    await this.#run('import', ['-window', String(windowId), pngPath]);
  }

  /** Presses keys, as a user at the keyboard would, into whatever has the input focus or grab. */
  async keys(...names) {
    await this.#run('xdotool', ['key', '--delay', '100', ...names]);
  }

  async windowType(windowId) {
    const out = await this.xprop(['-id', String(windowId), '_NET_WM_WINDOW_TYPE']);
    return /= (\w+)/.exec(out)?.[1];
  }

  /** The window's title as window managers and task bars read it. */
  async windowTitle(windowId) {
    const out = await this.xprop(['-id', String(windowId), '_NET_WM_NAME']);
    return /= "(.*)"$/m.exec(out)?.[1];
  }

  /** One pixel of a PNG file as [red, green, blue, alpha] in 0..255 (ImageMagick's convert). */
  async pixel(pngPath, x, y) {
    const out = await this.#run('convert', [pngPath, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']);
    const [, r, g, b, a] = /0,0: \((\d+),(\d+),(\d+),?(\d+)?\)/.exec(out);
    return [r, g, b, a ?? 255].map(Number);
  }

  async mapState(windowId) {
    const out = await this.#run('xwininfo', ['-id', String(windowId)]);
    return /Map State:\s*(\w+)/.exec(out)?.[1];
  }

  async windowPid(windowId) {
    const out = await this.xprop(['-id', String(windowId), '_NET_WM_PID']);
    return Number(/= (\d+)/.exec(out)?.[1]);
  }

  async netWmState(windowId) {
    const out = await this.xprop(['-id', String(windowId), '_NET_WM_STATE']);
    return out.includes('=') ? out.split('=')[1].split(',').map((s) => s.trim()) : [];
  }

  /** The frame the window manager draws around the window: [left, right, top, bottom]. */
  async frameExtents(windowId) {
    const out = await this.xprop(['-id', String(windowId), '_NET_FRAME_EXTENTS']);
    return out.includes('=') ? out.split('=')[1].split(',').map(Number) : undefined;
  }

  async windowPosition(windowId) {
    const out = await this.#run('xdotool', ['getwindowgeometry', String(windowId)]);
    const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(out);
    return { x: Number(x), y: Number(y) };
  }

  /** Position and size of a window on the screen. */
  async windowGeometry(windowId) {
    const out = await this.#run('xdotool', ['getwindowgeometry', String(windowId)]);
    const [, x, y] = /Position: (-?\d+),(-?\d+)/.exec(out);
    const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(out);
    return { x: Number(x), y: Number(y), width: Number(width), height: Number(height) };
  }

  /** Moves and sizes a window through the window manager. */
  async setGeometry(windowId, { x, y, width, height }) {
    await this.#run('wmctrl', ['-i', '-r', `0x${windowId.toString(16)}`, '-e', `0,${x},${y},${width},${height}`]);
  }

  /** The window that has the input focus, as the window manager says. */
  async activeWindow() {
    const out = await this.xprop(['-root', '_NET_ACTIVE_WINDOW']);
    return Number.parseInt(/# (0x[0-9a-f]+)/.exec(out)?.[1] ?? '0', 16);
  }

  /** Real pointer input through the XTEST extension: ["mousemove", x, y], ["mousedown", button] … */
  async pointer(args) {
    await this.#run('xdotool', args);
  }

  /** Maximises or restores through the window manager, as its own controls would. */
  async setMaximized(windowId, on) {
    await this.#run('wmctrl', ['-i', '-r', `0x${windowId.toString(16)}`, '-b', `${on ? 'add' : 'remove'},maximized_vert,maximized_horz`]);
  }

  /** Raises, un-minimises and focuses a window, as a click on its task bar entry would. */
  async activate(windowId) {
    await this.#run('wmctrl', ['-i', '-a', `0x${windowId.toString(16)}`]);
  }

  /** A close request as a user's click on a close button would send it, through the window manager. */
  async requestClose(windowId) {
    await this.#run('wmctrl', ['-i', '-c', `0x${windowId.toString(16)}`]);
  }
}
