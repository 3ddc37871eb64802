// A private D-Bus session bus with a StatusNotifierWatcher on it: what a desktop whose panel shows
// StatusNotifierItems offers. The program registers its tray icon there, and the test reads the item's
// properties and drives its menu (com.canonical.dbusmenu) as the panel would.

import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import dbus from 'dbus-next';

import { Child, waitFor } from './processes.mjs';

const { Interface, ACCESS_READ } = dbus.interface;
const WATCHER_NAME = 'org.kde.StatusNotifierWatcher';
const WATCHER_INTERFACE = 'org.kde.StatusNotifierWatcher';
const ITEM_INTERFACE = 'org.kde.StatusNotifierItem';
const MENU_INTERFACE = 'com.canonical.dbusmenu';
const BUS_START_TIMEOUT_MS = 10_000;

class Watcher extends Interface {
  constructor(items) {
    super(WATCHER_INTERFACE);
    this.items = items;
  }

  get RegisteredStatusNotifierItems() {
    return this.items.map(({ sender, path }) => `${sender}${path}`);
  }

  get IsStatusNotifierHostRegistered() {
    return true;
  }

  get ProtocolVersion() {
    return 0;
  }

  // The registrations themselves are taken from the raw messages, which name the sender.
  RegisterStatusNotifierItem() {}

  RegisterStatusNotifierHost() {}
}

Watcher.configureMembers({
  properties: {
    RegisteredStatusNotifierItems: { signature: 'as', access: ACCESS_READ },
    IsStatusNotifierHostRegistered: { signature: 'b', access: ACCESS_READ },
    ProtocolVersion: { signature: 'i', access: ACCESS_READ },
  },
  methods: {
    RegisterStatusNotifierItem: { inSignature: 's', outSignature: '' },
    RegisterStatusNotifierHost: { inSignature: 's', outSignature: '' },
  },
  signals: {
    StatusNotifierItemRegistered: { signature: 's' },
    StatusNotifierItemUnregistered: { signature: 's' },
    StatusNotifierHostRegistered: { signature: '' },
  },
});

/** Starts a session bus of its own (never the user's); `env` is what a program needs to reach it. */
export async function startSessionBus(cleanup) {
  const dir = await mkdtemp(join(tmpdir(), 'quorble-bus-'));
  cleanup.add(() => rm(dir, { recursive: true, force: true }));
  const daemon = cleanup.track(
    new Child('dbus-daemon', ['--session', '--nofork', '--print-address=1', `--address=unix:path=${join(dir, 'bus')}`], {
      stdio: ['ignore', 'pipe', 'pipe'],
    }),
  );
  let printed = '';
  daemon.process.stdout.on('data', (chunk) => {
    printed += chunk.toString();
  });
  const address = await waitFor('the session bus', () => (printed.includes('\n') ? printed.trim() : undefined), {
    timeoutMs: BUS_START_TIMEOUT_MS,
  }).catch((error) => {
    throw new Error(`${error.message}; dbus-daemon said: ${daemon.stderr}`);
  });

  const bus = dbus.sessionBus({ busAddress: address });
  cleanup.add(() => bus.disconnect());
  return { env: { DBUS_SESSION_BUS_ADDRESS: address }, bus };
}

/** Starts a private session bus with a watcher on it. */
export async function startStatusNotifierHost(cleanup) {
  const { env, bus } = await startSessionBus(cleanup);
  const items = [];
  bus.addMethodHandler((message) => {
    if (message.interface === WATCHER_INTERFACE && message.member === 'RegisterStatusNotifierItem') {
      items.push({ sender: message.sender, path: message.body[0] });
    }
    return false; // the exported watcher answers
  });
  bus.export('/StatusNotifierWatcher', new Watcher(items));
  await bus.requestName(WATCHER_NAME, 0);
  return { env, items, bus };
}

/** A registered item as a panel sees it: its properties and its menu. */
export class StatusNotifierItem {
  constructor(bus, { sender, path }) {
    this.bus = bus;
    this.sender = sender;
    this.path = path;
  }

  async properties() {
    const object = await this.bus.getProxyObject(this.sender, this.path);
    const all = await object.getInterface('org.freedesktop.DBus.Properties').GetAll(ITEM_INTERFACE);
    return Object.fromEntries(Object.entries(all).map(([name, variant]) => [name, variant.value]));
  }

  async #menu() {
    const { Menu } = await this.properties();
    const object = await this.bus.getProxyObject(this.sender, Menu);
    return object.getInterface(MENU_INTERFACE);
  }

  /** The menu's top-level entries, in order: [{ id, label }]. */
  async menuEntries() {
    const [, [, , children]] = await (await this.#menu()).GetLayout(0, -1, []);
    return children.map(({ value: [id, properties] }) => ({ id, label: properties.label?.value }));
  }

  /** Clicks the entry with `label`, as the panel does when the user picks it. */
  async choose(label) {
    const entry = (await this.menuEntries()).find((candidate) => candidate.label === label);
    if (!entry) throw new Error(`no menu entry "${label}"`);
    await (await this.#menu()).Event(entry.id, 'clicked', new dbus.Variant('s', ''), 0);
  }
}
