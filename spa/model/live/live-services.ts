/**
 * The live services of a signed-in user, entered into the signed-in services list in start order:
 * the notification list, presence signals, the desktop badge and system notifications, and the
 * global event stream that keeps them all current.
 */
import * as chatsApi from '@/api/chats';
import { getStoredAccessToken, tryRefresh } from '@/api/client';
import { sendPresenceHeartbeat } from '@/api/presence';
import { setupDesktopNotifications, notifyIncomingMessage } from '@/host/desktop-notifications';
import { navigateToNotificationData } from '@/model/notifications/notification-target';
import { globalEvents } from './global-events';
import { getPresenceConnId, startGlobalSse, throttled } from './global-stream';
import { i18n } from '@/lib/i18n';
import { startPresenceSignals } from '@/model/contacts/presence-signals';
import { FOREGROUND_RESYNC, SIGNED_IN_SERVICES } from '@/model/session/signed-in-services';
import { notifyAssistantCatalogRemove } from '@/model/assistants/assistants';
import { ChatModel } from '@/model/chat/chat';
import { contactsCache } from '@/model/contacts/contacts-cache';
import { ChatGroupsModel } from '@/model/chat-list/groups';
import { registerLiveEventHandlers } from './live-events';
import { NotificationPreferencesModel } from '@/model/notifications/notification-preferences';
import { NotificationsModel } from '@/model/notifications/notifications';
import { PresenceModel } from '@/model/contacts/presence';
import { sessionStore } from '@/model/session/session';

export const RESYNC_MIN_INTERVAL_MS = 1500;

/** Reloads the open chat and the chat list, at most once per 1.5 s. */
export const resyncChatsOnForeground = throttled(() => {
  void ChatModel.resyncOnForeground();
  void ChatGroupsModel.refreshChatGroupsFromServer();
}, RESYNC_MIN_INTERVAL_MS);

/**
 * A connection that did not resume brings nothing that happened before it: the open chat and the
 * list read before it are read again. Not throttled like the resync: skipping one loses messages.
 */
export function catchUpChatsAfterStreamOpened(): void {
  void ChatModel.catchUpAfterStreamOpened();
  void ChatGroupsModel.catchUpAfterStreamOpened();
}

const ownNickname = () => sessionStore.getState().user?.nickname ?? ChatModel.store.getState().currentUserNickname;

let installed = false;

export function installLiveServices(): void {
  if (installed) return;
  installed = true;
  SIGNED_IN_SERVICES.push(
    {
      name: 'notifications',
      start: () => {
        void NotificationsModel.fetchNotifications();
        void NotificationPreferencesModel.fetch();
      },
    },
    {
      name: 'presence',
      start: () => startPresenceSignals({ sendHeartbeat: (state) => sendPresenceHeartbeat(state, getPresenceConnId()) }),
    },
    {
      name: 'desktop-badge',
      start: () =>
        setupDesktopNotifications({
          get: () => NotificationsModel.store.getState().unreadCount,
          subscribe: (listener) =>
            NotificationsModel.store.subscribe((state, previous) => {
              if (state.unreadCount !== previous.unreadCount) listener(state.unreadCount);
            }),
        }),
    },
    {
      name: 'global-stream',
      start: () => {
        const unregister = registerLiveEventHandlers(globalEvents, {
          chat: ChatModel,
          groups: ChatGroupsModel,
          notifications: NotificationsModel,
          preferences: NotificationPreferencesModel,
          presence: PresenceModel,
          contacts: contactsCache,
          getChatGroup: (id) => chatsApi.getChatGroup(id, { limit: 1 }, { skipErrorToast: true }),
          announceAssistantRemoved: notifyAssistantCatalogRemove,
          notifyIncomingMessage: (message) => notifyIncomingMessage(message, () => void navigateToNotificationData(message.target)),
          ownNickname,
          texts: () => ({ title: i18n.t('notifications.new_message_title'), body: i18n.t('notifications.new_message_body') }),
        });
        const stop = startGlobalSse({
          getAccessToken: getStoredAccessToken,
          tryRefresh,
          dispatch: (event) => globalEvents.dispatch(event),
          connId: getPresenceConnId(),
          onConnected: (reconnected, resumed) => {
            // The counter drifts while disconnected: take the service's on every connection.
            void NotificationsModel.refreshCount();
            if (!resumed) catchUpChatsAfterStreamOpened();
            else if (reconnected) resyncChatsOnForeground();
          },
        });
        return () => {
          stop();
          unregister();
        };
      },
    },
  );
  FOREGROUND_RESYNC.push(resyncChatsOnForeground, () => void NotificationsModel.refreshCount());
}
