/** What the service knows about people: notifications, their mutes, presence and contacts. */

export const NOTIFICATION_CATEGORIES = ['invites', 'member_lifecycle', 'messages', 'mentions', 'smart_folder', 'background_jobs', 'sharing'] as const;
export type NotificationCategory = (typeof NOTIFICATION_CATEGORIES)[number];

const CATEGORY_OF: Record<string, NotificationCategory> = {
  chat_invite: 'invites',
  folder_invite: 'invites',
  invite_accepted: 'invites',
  invite_declined: 'invites',
  contact_request: 'invites',
  contact_request_accepted: 'invites',
  member_left_chat: 'member_lifecycle',
  new_dm_message: 'messages',
  new_message_in_shared_chat: 'messages',
  new_message_in_folder_chat: 'messages',
  mention_in_chat: 'mentions',
};

export interface Notification {
  id: number;
  userId: number;
  type: string;
  isRead: boolean;
  createdAt: number;
  data: Record<string, unknown>;
}

export const PRESENCE_STATUSES = ['online', 'away', 'dnd', 'invisible', 'offline'] as const;
export type PresenceStatus = (typeof PRESENCE_STATUSES)[number];
export const LAST_SEEN_VISIBILITY = ['everyone', 'contacts', 'nobody'] as const;

export interface Presence {
  /** From heartbeats: "online" or "away"; "offline" before the first. */
  activity: 'online' | 'away' | 'offline';
  /** Chosen by the user; "auto" follows the activity. */
  manual: PresenceStatus | 'auto';
  lastSeenAt: number | null;
  lastSeenVisibility: (typeof LAST_SEEN_VISIBILITY)[number];
  customEmoji: string | null;
  customText: string | null;
  inCall: boolean;
}

export interface ContactEntry {
  favorite: boolean;
  removed: boolean;
}

export class People {
  notifications: Notification[] = [];
  private nextNotificationId = 1;
  muted = new Map<number, Set<NotificationCategory>>();
  presence = new Map<number, Presence>();
  /** owner → other person → entry. Contacts go both ways once accepted. */
  contacts = new Map<number, Map<number, ContactEntry>>();
  /** "from:to" of pending contact requests. */
  requests = new Set<string>();

  clear(): void {
    this.notifications = [];
    this.nextNotificationId = 1;
    this.muted.clear();
    this.presence.clear();
    this.contacts.clear();
    this.requests.clear();
  }

  /** A new notification for the user, or null when its category is muted. */
  notify(userId: number, type: string, data: Record<string, unknown>, now: number): Notification | null {
    const category = CATEGORY_OF[type];
    if (category && this.muted.get(userId)?.has(category)) return null;
    const notification: Notification = { id: this.nextNotificationId++, userId, type, isRead: false, createdAt: now, data };
    this.notifications.push(notification);
    return notification;
  }

  notificationsOf(userId: number): Notification[] {
    return this.notifications.filter((n) => n.userId === userId).sort((a, b) => b.createdAt - a.createdAt || b.id - a.id);
  }

  presenceOf(userId: number): Presence {
    let presence = this.presence.get(userId);
    if (!presence) {
      presence = { activity: 'offline', manual: 'auto', lastSeenAt: null, lastSeenVisibility: 'everyone', customEmoji: null, customText: null, inCall: false };
      this.presence.set(userId, presence);
    }
    return presence;
  }

  /** The status others see. */
  shownStatus(userId: number): PresenceStatus {
    const p = this.presenceOf(userId);
    if (p.manual === 'invisible') return 'offline';
    return p.manual === 'auto' ? p.activity : p.manual;
  }

  contactsOf(userId: number): Map<number, ContactEntry> {
    let map = this.contacts.get(userId);
    if (!map) this.contacts.set(userId, (map = new Map()));
    return map;
  }

  isContact(userId: number, otherId: number): boolean {
    const entry = this.contacts.get(userId)?.get(otherId);
    return entry !== undefined && !entry.removed;
  }

  befriend(a: number, b: number): void {
    for (const [x, y] of [[a, b], [b, a]] as const) {
      const entry = this.contactsOf(x).get(y);
      if (entry) entry.removed = false;
      else this.contactsOf(x).set(y, { favorite: false, removed: false });
    }
    this.requests.delete(`${a}:${b}`);
    this.requests.delete(`${b}:${a}`);
  }
}
