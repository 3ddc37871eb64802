import type { TFunction } from 'i18next';
import type { DownloadStatusName } from '@/model/local-ai/catalog';
import type { LocalModelsState } from '@/model/local-ai/local-models';

const KNOWN = ['idle', 'checking', 'downloading', 'paused', 'installed', 'error'] as const;
type KnownStatus = (typeof KNOWN)[number];

function known(status: DownloadStatusName): status is KnownStatus {
  return (KNOWN as readonly string[]).includes(status);
}

/** "Not downloaded", "Paused" …; a status the client does not know shows as the host wrote it. */
export function statusText(t: TFunction, status: DownloadStatusName): string {
  return known(status) ? t(`local_models.status_${status}`) : status;
}

export function actionText(t: TFunction, status: DownloadStatusName): string {
  return known(status) ? t(`local_models.action_${status}`) : status;
}

/**
 * What the action button does for a record that is not installed; installed models are deleted
 * through a confirmation (card) or at once (detail sheet), so that is left to the caller.
 */
export function runDownloadAction(store: LocalModelsState, id: string, status: DownloadStatusName): void {
  switch (status) {
    case 'idle':
    case 'error':
      void store.download(id);
      return;
    case 'downloading':
      void store.pause(id);
      return;
    case 'paused':
      void store.resume(id);
      return;
    default:
      return;
  }
}
