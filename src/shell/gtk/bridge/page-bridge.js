// The page's side of the bridge, run in the app page's main world before any client script:
// defines window.__QUORBLE__ and the marker window.__QUORBLE_INTERNALS__. Calls leave as
// `quorble:request` DOM events for the relay in the isolated world; answers come back as
// `quorble:response` and host events as `quorble:event`, each carrying a JSON string.
(() => {
  'use strict';

  if (Object.prototype.hasOwnProperty.call(window, '__QUORBLE_INTERNALS__')) return;

  // Captured before client scripts run, so replacing these later cannot cut the bridge off.
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const addListener = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const HostEvent = CustomEvent;
  const freeze = Object.freeze;
  const doc = document;

  const HOST_VERSION = '@HOST_VERSION@';
  const WINDOW_LABEL = 'main';

  const pending = new Map();
  const listeners = new Map();
  let nextCallId = 1;
  let nextListenerId = 1;

  const readDetail = (event) => {
    try {
      const message = parse(event.detail);
      return typeof message === 'object' && message !== null ? message : undefined;
    } catch {
      return undefined;
    }
  };

  const report = (error) => {
    if (typeof reportError === 'function') reportError(error);
    else setTimeout(() => { throw error; });
  };

  addListener.call(doc, 'quorble:response', (event) => {
    const message = readDetail(event);
    const call = message && pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if (message.ok) call.resolve(message.value);
    else call.reject(String(message.error));
  });

  addListener.call(doc, 'quorble:event', (event) => {
    const message = readDetail(event);
    const handlers = message && listeners.get(message.event);
    if (!handlers) return;
    for (const handler of [...handlers.values()]) {
      try {
        handler({ event: message.event, payload: message.payload });
      } catch (error) {
        report(error);
      }
    }
  });

  // Rejections are plain strings, as every caller in the client expects.
  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      if (typeof name !== 'string' || name === '') {
        reject('invalid command name');
        return;
      }
      const id = nextCallId++;
      let text;
      try {
        text = stringify({ id, name, args: args === undefined || args === null ? {} : args });
      } catch (error) {
        reject(`${name}: arguments are not JSON: ${error && error.message}`);
        return;
      }
      pending.set(id, { resolve, reject });
      dispatch.call(doc, new HostEvent('quorble:request', { detail: text }));
    });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen: the handler must be a function');
    const key = nextListenerId++;
    let handlers = listeners.get(event);
    if (!handlers) {
      handlers = new Map();
      listeners.set(event, handlers);
    }
    handlers.set(key, handler);
    const unlisten = () => {
      handlers.delete(key);
      if (handlers.size === 0 && listeners.get(event) === handlers) listeners.delete(event);
    };
    return Promise.resolve(unlisten);
  }

  const nothing = () => undefined;
  const run = (name, args) => invoke(name, args).then(nothing);

  const CHUNK = 0x8000;
  const toBase64 = (png) => {
    const bytes = png instanceof Uint8Array ? png : new Uint8Array(png);
    let binary = '';
    for (let i = 0; i < bytes.length; i += CHUNK) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
    }
    return btoa(binary);
  };
  // Images travel as Base64 (or null); a value that is not bytes is refused here.
  const withPng = (name, png, args) => {
    let encoded;
    try {
      encoded = png === undefined || png === null ? null : toBase64(png);
    } catch (error) {
      return Promise.reject(`${name}: not image bytes: ${error && error.message}`);
    }
    return run(name, { ...args, png: encoded });
  };

  const currentWindow = freeze({
    label: WINDOW_LABEL,
    minimize: () => run('window.minimize'),
    maximize: () => run('window.maximize'),
    unmaximize: () => run('window.unmaximize'),
    toggleMaximize: () => run('window.toggle_maximize'),
    close: () => run('window.close'),
    isMaximized: () => invoke('window.is_maximized'),
    startDragging: () => run('window.start_dragging'),
    setBadgeCount: (count) => run('window.set_badge_count', { count: count === undefined ? null : count }),
    setOverlayIcon: (png) => withPng('window.set_overlay_icon', png, {}),
    unminimize: () => run('window.unminimize'),
    setFocus: () => run('window.set_focus'),
    onResized: (handler) =>
      typeof handler === 'function'
        ? listen('window-resized', (event) => handler(event.payload))
        : Promise.reject('onResized: the handler must be a function'),
  });

  const trayIcon = (id) => freeze({ id, setIcon: (png) => withPng('tray.set_icon', png, { id }) });

  const bridge = freeze({
    invoke,
    listen,
    window: freeze({ getCurrent: () => currentWindow }),
    tray: freeze({
      getById: (id) => invoke('tray.get_by_id', { id }).then((found) => (found == null ? null : trayIcon(found))),
    }),
    notification: freeze({
      isPermissionGranted: () => invoke('notification.is_permission_granted'),
      requestPermission: () => invoke('notification.request_permission'),
      send: (options) => run('notification.notify', { title: options && options.title, body: options && options.body }),
    }),
    app: freeze({
      getVersion: () => invoke('app.version'),
      getName: () => invoke('app.name'),
    }),
    process: freeze({
      exit: (code) => run('process.exit', { code: code === undefined ? 0 : code }),
      relaunch: () => run('process.restart'),
    }),
    updater: freeze({
      check: () => invoke('updater.check'),
      // One installation runs at a time, so the progress events need no
      // correlation with the call that caused them.
      downloadAndInstall: async (onEvent) => {
        const unlisten = await listen('updater-progress', (e) => {
          if (typeof onEvent === 'function') onEvent(e.payload);
        });
        try {
          await run('updater.download_and_install');
        } finally {
          unlisten();
        }
      },
    }),
  });

  const define = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, configurable: false, enumerable: false });
  define('__QUORBLE__', bridge);
  define('__QUORBLE_INTERNALS__', freeze({ version: HOST_VERSION }));
})();
