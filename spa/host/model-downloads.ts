/**
 * Model downloads. The host does the transfer, resumption, checksum and file handling; this module
 * decides whether a start may go ahead (free space), routes the host's "download-progress" events
 * to the caller of each download, and remembers the pending start of every model so that `cancel`
 * can wait for it. Outside the host nothing can be stored: every model reads as not downloaded.
 */
import { getHostBridge, isDesktopHost, type HostEvent, type QuorbleBridge } from './bridge';
import { desktopInvoker, listenHost, type DownloadProgress } from './commands';
import { t } from '@/lib/i18n';
import { findLocalModel, type LocalModel } from './local-model-catalog';

/** A status reported by the host is kept verbatim, so the type stays open. */
export type DownloadStatusName = 'idle' | 'checking' | 'downloading' | 'paused' | 'installed' | 'error' | (string & {});

export interface DownloadStatusInfo {
  status: DownloadStatusName;
  bytesWritten: number;
  totalBytes: number;
}

export interface DownloadProgressUpdate {
  bytesWritten: number;
  totalBytes: number;
}

export type DownloadProgressCallback = (progress: DownloadProgressUpdate) => void;

const BYTES_PER_DECIMAL_GB = 1_000_000_000;
/** Room for the part file next to the final one and for the file system's own needs. */
const FREE_SPACE_FACTOR = 1.3;

export class InsufficientStorageError extends Error {
  override readonly name = 'InsufficientStorageError';
  constructor(
    readonly requiredBytes: number,
    readonly availableBytes: number,
  ) {
    super(
      t('local_models.error_insufficient_storage', {
        required: Math.ceil(requiredBytes / BYTES_PER_DECIMAL_GB),
        available: Math.floor(availableBytes / BYTES_PER_DECIMAL_GB),
      }),
    );
  }
}

/** How a download that the host ended without completing it (paused or cancelled) is reported. */
export class PausedError extends Error {
  override readonly name = 'PausedError';
  readonly code = 'ERR_PAUSED';
  constructor() {
    super(t('local_models.error_paused'));
  }
}

export function isPausedError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { code?: unknown }).code === 'ERR_PAUSED';
}

export interface LocalModelDownloads {
  getStatus(model: LocalModel): Promise<DownloadStatusInfo>;
  /** Resolves with the stored file's path; rejects with `PausedError` when the host ended it early. */
  startDownload(model: LocalModel, onProgress: DownloadProgressCallback): Promise<string>;
  resume(model: LocalModel, onProgress: DownloadProgressCallback): Promise<string>;
  pause(modelId: string): Promise<void>;
  /** Resolves once the model's pending start (if any) has settled. */
  cancel(modelId: string): Promise<void>;
  remove(modelId: string): Promise<void>;
  /** 0 when unknown. */
  getFreeDisk(): Promise<number>;
  /** 0 when unknown. */
  getInstalledBytes(): Promise<number>;
}

function totalOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback;
}

function byteCount(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : 0;
}

export interface DesktopDownloadsDeps {
  getBridge?: () => QuorbleBridge | undefined;
  findModel: (id: string) => LocalModel | undefined;
}

/** The desktop implementation. Its subscription and pending calls live as long as the page. */
export function createDesktopDownloads({ getBridge = getHostBridge, findModel }: DesktopDownloadsDeps): LocalModelDownloads {
  const callbacks = new Map<string, DownloadProgressCallback>();
  const pending = new Map<string, Promise<string>>();
  let subscription: Promise<void> | null = null;

  // The bridge is looked up at every call: the host may define it after this module loaded.
  const invoke = desktopInvoker(getBridge, () => new Error(t('local_models.error_no_desktop_runtime')));

  function onProgressEvent(event: HostEvent<DownloadProgress>) {
    const payload = event?.payload;
    if (!payload || typeof payload.model_id !== 'string') return;
    const callback = callbacks.get(payload.model_id);
    if (!callback) return;
    callback({ bytesWritten: byteCount(payload.bytes_written), totalBytes: byteCount(payload.total_bytes) });
  }

  function ensureSubscribed(): Promise<void> {
    if (!subscription) {
      subscription = listenHost(getBridge, 'download-progress', onProgressEvent).catch(() => {
        // Without the subscription the download still runs, only without progress;
        // the next download tries to subscribe again.
        subscription = null;
      });
    }
    return subscription;
  }

  async function start(model: LocalModel, onProgress: DownloadProgressCallback, resume: boolean): Promise<string> {
    const running = pending.get(model.id);
    if (running) {
      // A second "download_start" for the same model would write the same part file as the running
      // one. This happens after a refresh, which reports a running transfer as "paused": resuming it
      // joins the transfer instead.
      callbacks.set(model.id, onProgress);
      return running;
    }

    const free = await getFreeDisk();
    const required = Math.floor(model.sizeBytes * FREE_SPACE_FACTOR);
    if (free > 0 && free < required) throw new InsufficientStorageError(required, free);

    // Checked again: another start for this model may have begun while the free space was asked.
    const raced = pending.get(model.id);
    if (raced) {
      callbacks.set(model.id, onProgress);
      return raced;
    }

    const call = (async () => {
      await ensureSubscribed();
      const outcome = await invoke('download_start', {
        modelId: model.id,
        url: model.downloadUrl,
        fileName: model.fileName,
        totalBytes: model.sizeBytes,
        sha256: model.sha256 ?? null,
        resume,
      });
      if (outcome?.kind === 'completed' && typeof outcome.path === 'string') return outcome.path;
      throw new PausedError();
    })();
    const settled = call.finally(() => {
      if (pending.get(model.id) === settled) {
        pending.delete(model.id);
        callbacks.delete(model.id);
      }
    });
    callbacks.set(model.id, onProgress);
    pending.set(model.id, settled);
    return settled;
  }

  async function getFreeDisk(): Promise<number> {
    try {
      return byteCount(await invoke('download_free_disk'));
    } catch {
      return 0;
    }
  }

  return {
    async getStatus(model) {
      const answer = await invoke('download_status', {
        fileName: model.fileName,
        totalBytes: model.sizeBytes,
      });
      return {
        status: typeof answer?.status === 'string' ? answer.status : 'idle',
        bytesWritten: byteCount(answer?.bytes_written),
        totalBytes: totalOr(answer?.total_bytes, model.sizeBytes),
      };
    },
    startDownload: (model, onProgress) => start(model, onProgress, false),
    resume: (model, onProgress) => start(model, onProgress, true),
    async pause(modelId) {
      // As with cancel: a resume right after the pause must start a new transfer, not join the ending one.
      const waitFor = pending.get(modelId);
      await invoke('download_pause', { modelId });
      if (waitFor) await waitFor.catch(() => undefined);
    },
    async cancel(modelId) {
      const waitFor = pending.get(modelId);
      await invoke('download_cancel', { modelId, fileName: findModel(modelId)?.fileName ?? '' });
      if (waitFor) await waitFor.catch(() => undefined);
    },
    async remove(modelId) {
      const model = findModel(modelId);
      if (!model) return;
      await invoke('download_remove', { fileName: model.fileName });
    },
    getFreeDisk,
    async getInstalledBytes() {
      try {
        return byteCount(await invoke('download_installed_bytes'));
      } catch {
        return 0;
      }
    },
  };
}

/** A browser has no model directory: nothing is downloaded, and a start fails. */
export const browserDownloads: LocalModelDownloads = {
  getStatus: async (model) => ({ status: 'idle', bytesWritten: 0, totalBytes: model.sizeBytes }),
  startDownload: () => Promise.reject(new Error(t('local_models.error_browser'))),
  resume: () => Promise.reject(new Error(t('local_models.error_browser'))),
  pause: async () => undefined,
  cancel: async () => undefined,
  remove: async () => undefined,
  getFreeDisk: async () => 0,
  getInstalledBytes: async () => 0,
};

/** Picks the desktop or the browser implementation on every call, as the host may be detected late. */
export function createDownloadsFacade(
  desktop: LocalModelDownloads,
  browser: LocalModelDownloads = browserDownloads,
  isHost: () => boolean = isDesktopHost,
): LocalModelDownloads {
  const pick = () => (isHost() ? desktop : browser);
  return {
    getStatus: (model) => pick().getStatus(model),
    startDownload: (model, onProgress) => pick().startDownload(model, onProgress),
    resume: (model, onProgress) => pick().resume(model, onProgress),
    pause: (id) => pick().pause(id),
    cancel: (id) => pick().cancel(id),
    remove: (id) => pick().remove(id),
    getFreeDisk: () => pick().getFreeDisk(),
    getInstalledBytes: () => pick().getInstalledBytes(),
  };
}

/** The page's download client. */
export const localModelDownloads: LocalModelDownloads = createDownloadsFacade(
  createDesktopDownloads({ findModel: findLocalModel }),
);
