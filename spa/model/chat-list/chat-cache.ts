/** The client's one chat cache, owned by the signed-in user and emptied when they sign out. */
import { idText } from '@/api/chat-records';
import { createChatCache, type ChatCache } from './chat-cache-db';
import { onUserDataCleared } from '@/lib/user-data';
import { sessionStore } from '@/model/session/session';

export const chatCache: ChatCache = createChatCache({ owner: () => idText(sessionStore.getState().user?.id) });

onUserDataCleared(() => chatCache.clear());
