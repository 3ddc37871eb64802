/**
 * The page's sending pieces wired together: the attachments store (`FileModel`), the offline
 * queue, the local answer jobs and the send engine of the open chat (`ChatSend`).
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import * as chatsApi from '@/api/chats';
import { idText, messageText, type MessageRecord } from '@/api/chat-records';
import * as sendApi from '@/api/send';
import { isDesktopHost, isLocalLlmSupported } from '@/host/bridge';
import { t } from '@/lib/i18n';
import { localLlm } from '@/host/local-llm';
import { getLocalModels } from '@/host/local-model-catalog';
import { FOREGROUND_RESYNC } from '@/model/session/signed-in-services';
import { toast } from '@/lib/toast';
import { onUserDataCleared } from '@/lib/user-data';
import { streamAssistantMessages } from './answer-stream';
import { ChatModel, useChat, type ChatModelApi } from './chat';
import { isPendingAnswer } from './chat-blocks';
import { createFileModel } from './file-model';
import { ChatGroupsModel } from '@/model/chat-list/groups';
import { createLocalJobs, useLocalJobs } from '@/model/local-ai/local-jobs';
import { LocalModelsModel } from '@/model/local-ai/local-models';
import { NotificationsModel } from '@/model/notifications/notifications';
import { QuickChat } from '@/model/assistants/quick-chat';
import { session, sessionStore } from '@/model/session/session';
import { createSendEngine } from './send';
import { createSendQueue } from './send-queue';
import { AiStatusModel } from './status-line';

export const FileModel = createFileModel({
  upload: sendApi.uploadUserFile,
  notify: (message) => toast.error(message),
  texts: () => ({
    notSupported: (name) => t('send.not_supported', { name }),
    uploadFailed: (name) => t('send.upload_failed', { name }),
  }),
});

export const SendQueue = createSendQueue();

async function installedModels(): Promise<string[]> {
  const models = LocalModelsModel.getState();
  await models.init();
  const records = LocalModelsModel.getState().models;
  return getLocalModels().flatMap((m) => (records[m.id]?.status === 'installed' ? [m.id] : []));
}

export const LocalJobs = createLocalJobs({
  llm: localLlm,
  updateAnswer: (uuid, change) => ChatSend.updateAnswerById(uuid, change),
  report: sendApi.completeLocalNetworkResponse,
  installedModels,
  isDesktop: isDesktopHost,
  alert: (title, message) => toast.error(title, message),
  texts: () => ({
    noOutput: t('send.local_no_output'),
    noModelTitle: t('send.local_title'),
    noModel: t('send.local_no_model'),
    notInstalled: (modelId) => t('local_chat.errors.not_installed', { modelId }),
    unavailableTitle: t('send.local_unavailable_title'),
    errorTitle: t('send.local_error_title'),
    desktopOnly: t('send.local_desktop_only'),
  }),
});

export const ChatSend = createSendEngine({
  chat: ChatModel,
  groups: ChatGroupsModel,
  files: FileModel,
  queue: SendQueue,
  localJobs: LocalJobs,
  statusLines: AiStatusModel,
  postSend: sendApi.postSend,
  regenerateAnswer: sendApi.regenerateAnswer,
  regenerateUserMessage: sendApi.regenerateUserMessage,
  getChatGroup: chatsApi.getChatGroup,
  getChatGroupSince: chatsApi.getChatGroupSince,
  streamAnswers: streamAssistantMessages,
  supportsLocalLlm: isLocalLlmSupported,
  renameQuickChat: (chatId, message) => QuickChat.consumeQuickChatRename(chatId, message),
  texts: () => ({
    waitUploads: t('send.wait_uploads'),
    error: t('send.error'),
    responseFailed: t('send.response_failed'),
    streamFailed: t('send.stream_failed'),
    interrupted: t('send.interrupted'),
  }),
});

// ---- local answers left pending in a chat --------------------------------------------------------

export interface LocalOffer {
  chatId: string;
  answers: Array<{ uuid: string; hash: string }>;
}

/** Pending answers of local assistants to this user's questions in the open chat, not running here. */
export function pendingLocalAnswers(): LocalOffer['answers'] {
  const state = ChatModel.store.getState();
  const own = state.currentUserNickname;
  const out: LocalOffer['answers'] = [];
  for (const hash of state.messageOrder) {
    const block = state.messages[hash];
    if (!block) continue;
    const author = block.question.sender_nickname;
    if (author && author !== own) continue;
    for (const answer of block.answers) {
      const modelId = answer.assistant?.settings?.local_model_id;
      const uuid = idText(answer.id);
      if (uuid === null || typeof modelId !== 'string' || modelId === '' || !isPendingAnswer(answer) || LocalJobs.isInFlight(uuid)) continue;
      out.push({ uuid, hash });
    }
  }
  return out;
}

export const localOffers: StoreApi<{ offer: LocalOffer | null }> = createStore(() => ({ offer: null as LocalOffer | null }));

function refreshOffer(chatId: string) {
  const answers = isDesktopHost() ? pendingLocalAnswers() : [];
  localOffers.setState({ offer: answers.length > 0 ? { chatId, answers } : null });
}

/** Runs the offered answers with the local model. */
export function runOfferedLocalAnswers(): void {
  const offer = localOffers.getState().offer;
  if (!offer || ChatModel.store.getState().group_id !== offer.chatId) return;
  const state = ChatModel.store.getState();
  for (const { uuid, hash } of offer.answers) {
    const block = state.messages[hash];
    const answer: MessageRecord | undefined = block?.answers.find((a) => idText(a.id) === uuid);
    const assistant = answer?.assistant;
    if (!block || !answer || !assistant) continue;
    const modelId = assistant.settings?.local_model_id;
    LocalJobs.start({ uuid, modelId: typeof modelId === 'string' ? modelId : null, blockKey: hash, question: messageText(block.question), assistant });
  }
  localOffers.setState({ offer: null });
}

/** Whether a local answer of the open chat is waiting or being written (Stop applies to it). */
export function useLocalAnswersRunning(model: ChatModelApi = ChatModel): boolean {
  const inFlight = useLocalJobs(LocalJobs, (s) => s.inFlight);
  const messages = useChat((s) => s.messages, model);
  if (inFlight.length === 0) return false;
  const wanted = new Set(inFlight);
  return Object.values(messages).some((b) => b.answers.some((a) => wanted.has(String(a.id))));
}

export function useLocalOffer(): LocalOffer | null {
  return useStore(localOffers, (s) => s.offer);
}

ChatModel.subscribeChatOpened(refreshOffer);
ChatModel.store.subscribe((state, previous) => {
  if (state.group_id !== previous.group_id) localOffers.setState({ offer: null });
});

// A finished answer may have used up quota: the profile is reloaded; a profile in the stream is
// merged, keeping the picture it does not name.
ChatSend.hooks.onStreamEnd = () => void session.refreshProfile().catch(() => null);
ChatSend.hooks.onUserProfileUpdate = (update) => {
  const user = sessionStore.getState().user;
  if (user) session.replaceUser({ ...user, ...update, picture: update.picture ?? user.picture } as typeof user);
};
ChatSend.hooks.onNotification = (data) => NotificationsModel.handleIncomingNotification(data);

FOREGROUND_RESYNC.push(() => void ChatSend.resumePendingAnswers());
onUserDataCleared(() => {
  SendQueue.forget();
  FileModel.clearFilesAndQueue();
});
