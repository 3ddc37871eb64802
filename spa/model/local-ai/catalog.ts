/**
 * What the local-AI screens read of the host: whether it runs local models, the model catalogue,
 * the context sizes on offer and the shapes of answers and downloads. Screens reach the host
 * through the model only; this is their door.
 */
export { isLocalLlmSupported } from '@/host/bridge';
export { DESKTOP_LOCAL_MODELS, findLocalModel, getLocalModels, type LocalModel } from '@/host/local-model-catalog';
export { contextOptions, startContextFor, storeContextChoice, trainedContext } from '@/host/local-context-size';
export type { AnswerStats } from '@/host/local-llm';
export type { DownloadStatusName } from '@/host/model-downloads';
export { downloadFailureReason } from '@/host/host-failure';
