// What a desktop session offers on its bus besides the tray: a notification server
// (org.freedesktop.Notifications) that keeps what it is asked to show and lets the test click it, and a
// launcher that listens for launcher entry updates (com.canonical.Unity.LauncherEntry).

import dbus from 'dbus-next';

const { Interface } = dbus.interface;
const NOTIFICATIONS_NAME = 'org.freedesktop.Notifications';
const NOTIFICATIONS_PATH = '/org/freedesktop/Notifications';
const LAUNCHER_ENTRY_INTERFACE = 'com.canonical.Unity.LauncherEntry';
const CLOSED_BY_USER = 2;

class NotificationServer extends Interface {
  constructor(capabilities) {
    super(NOTIFICATIONS_NAME);
    this.capabilities = capabilities;
    this.shown = [];
    this.nextId = 1;
  }

  GetCapabilities() {
    return this.capabilities;
  }

  GetServerInformation() {
    return ['test-notifications', 'quorble-tests', '1.0', '1.2'];
  }

  Notify(appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout) {
    const id = replacesId > 0 ? replacesId : this.nextId++;
    this.shown.push({ id, appName, summary, body, actions, closed: false });
    return id;
  }

  CloseNotification(id) {
    for (const n of this.shown) if (n.id === id) n.closed = true;
  }

  ActionInvoked(id, key) {
    return [id, key];
  }

  NotificationClosed(id, reason) {
    return [id, reason];
  }
}

NotificationServer.configureMembers({
  methods: {
    GetCapabilities: { inSignature: '', outSignature: 'as' },
    GetServerInformation: { inSignature: '', outSignature: 'ssss' },
    Notify: { inSignature: 'susssasa{sv}i', outSignature: 'u' },
    CloseNotification: { inSignature: 'u', outSignature: '' },
  },
  signals: {
    ActionInvoked: { signature: 'us' },
    NotificationClosed: { signature: 'uu' },
  },
});

/**
 * Serves notifications on `bus`. `server.shown` lists every Notify call in order; `click(id)` does what
 * a click on the notification's body does on a desktop: the default action, then the notification goes.
 */
export async function startNotificationServer(bus, { capabilities = ['actions', 'body', 'body-markup'] } = {}) {
  const server = new NotificationServer(capabilities);
  bus.export(NOTIFICATIONS_PATH, server);
  await bus.requestName(NOTIFICATIONS_NAME, 0);
  server.click = (id) => {
    server.ActionInvoked(id, 'default');
    server.NotificationClosed(id, CLOSED_BY_USER);
  };
  return server;
}

/** Collects every launcher entry update on `bus` as { appUri, count, countVisible }, in order. */
export async function watchLauncherEntries(bus) {
  const updates = [];
  bus.on('message', (message) => {
    if (message.type !== dbus.MessageType.SIGNAL || message.interface !== LAUNCHER_ENTRY_INTERFACE) return;
    if (message.member !== 'Update') return;
    const [appUri, properties] = message.body;
    updates.push({
      appUri,
      count: Number(properties.count?.value),
      countVisible: properties['count-visible']?.value,
    });
  });
  await bus.call(
    new dbus.Message({
      destination: 'org.freedesktop.DBus',
      path: '/org/freedesktop/DBus',
      interface: 'org.freedesktop.DBus',
      member: 'AddMatch',
      signature: 's',
      body: [`type='signal',interface='${LAUNCHER_ENTRY_INTERFACE}'`],
    }),
  );
  return updates;
}
