import { createStore, type StoreApi } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { getDesktopTotalRamGb } from '@/host/bridge';
import { t } from '@/lib/i18n';
import {
  isPausedError,
  localModelDownloads,
  type DownloadStatusName,
  type LocalModelDownloads,
} from '@/host/model-downloads';
import { fitsMachineMemory, getLocalModels, type LocalModel } from '@/host/local-model-catalog';
import { errorText } from '@/lib/failures';

/** What the screens know about one catalog model's file. */
export interface DownloadRecord {
  status: DownloadStatusName;
  bytesWritten: number;
  totalBytes: number;
  /** Arrival time (ms since the epoch) of the last progress event. */
  lastTickAt: number | null;
  bytesPerSec: number | null;
  /** Shown while `status` is "error". */
  error: string | null;
  /** The host's own words for why the transfer failed, shown under `error`; null when it gave none. */
  reason: string | null;
}

export interface LocalModelsState {
  models: Record<string, DownloadRecord>;
  /** 0 when not known. */
  freeDiskBytes: number;
  installedBytes: number;
  /** Whole GiB, or null when unknown (then every model counts as fitting). */
  totalRamGb: number | null;
  initialized: boolean;
  init(): Promise<void>;
  reloadModels(): Promise<void>;
  refreshDisk(): Promise<void>;
  meetsRam(model: LocalModel): boolean;
  download(id: string): Promise<void>;
  pause(id: string): Promise<void>;
  resume(id: string): Promise<void>;
  cancel(id: string): Promise<void>;
  remove(id: string): Promise<void>;
}

export function freshRecord(totalBytes: number, status: DownloadStatusName = 'idle'): DownloadRecord {
  return { status, bytesWritten: 0, totalBytes, lastTickAt: null, bytesPerSec: null, error: null, reason: null };
}

/** Intervals shorter than this measure no speed: too few bytes to say anything. */
const MIN_SPEED_INTERVAL_MS = 250;

/** One "download-progress" event applied to a record; the speed is measured over ticks > 250 ms apart. */
export function applyProgressTick(
  record: DownloadRecord,
  bytesWritten: number,
  totalBytes: number,
  now: number,
): DownloadRecord {
  const interval = record.lastTickAt === null ? 0 : now - record.lastTickAt;
  const delta = bytesWritten - record.bytesWritten;
  const bytesPerSec =
    interval > MIN_SPEED_INTERVAL_MS && delta > 0 ? Math.round((delta / interval) * 1000) : record.bytesPerSec;
  return {
    status: 'downloading',
    bytesWritten,
    totalBytes: totalBytes === 0 ? record.totalBytes : totalBytes,
    lastTickAt: now,
    bytesPerSec,
    error: null,
    reason: null,
  };
}


/** A rejected desktop command delivers the host's failure text as a plain string. */
function hostReason(error: unknown): string | null {
  return typeof error === 'string' && error.trim() !== '' ? error : null;
}

export interface LocalModelsDeps {
  downloads?: LocalModelDownloads;
  catalog?: () => readonly LocalModel[];
  getTotalRamGb?: () => Promise<number | null>;
  now?: () => number;
}

export function createLocalModelsModel({
  downloads = localModelDownloads,
  catalog = getLocalModels,
  getTotalRamGb = getDesktopTotalRamGb,
  now = Date.now,
}: LocalModelsDeps = {}): StoreApi<LocalModelsState> {
  const entries = catalog();
  const find = (id: string) => entries.find((model) => model.id === id);

  return createStore<LocalModelsState>((set, get) => {
    const update = (id: string, change: (record: DownloadRecord) => DownloadRecord) => {
      const current = get().models[id];
      if (!current) return;
      set({ models: { ...get().models, [id]: change(current) } });
    };
    const put = (id: string, record: DownloadRecord) => set({ models: { ...get().models, [id]: record } });

    const refreshStatuses = async () => {
      await Promise.all(
        entries.map(async (model) => {
          try {
            const answer = await downloads.getStatus(model);
            update(model.id, (record) => ({
              ...record,
              status: answer.status,
              bytesWritten: answer.bytesWritten,
              totalBytes: answer.totalBytes > 0 ? answer.totalBytes : model.sizeBytes,
              error: null,
              reason: null,
            }));
          } catch {
            // The record stays as it was; one never checked can only offer the download.
            update(model.id, (record) => (record.status === 'checking' ? { ...record, status: 'idle' } : record));
          }
        }),
      );
    };

    const onTick = (id: string) => (progress: { bytesWritten: number; totalBytes: number }) =>
      update(id, (record) => applyProgressTick(record, progress.bytesWritten, progress.totalBytes, now()));

    const transfer = async (id: string, run: Promise<string>, fallback: string) => {
      try {
        await run;
        update(id, (record) => ({ ...record, status: 'installed', bytesWritten: record.totalBytes, error: null, reason: null }));
        await get().refreshDisk();
      } catch (error) {
        if (isPausedError(error)) {
          update(id, (record) => ({ ...record, status: 'paused', error: null, reason: null }));
        } else {
          update(id, (record) => ({ ...record, status: 'error', error: errorText(error, fallback), reason: hostReason(error) }));
        }
      }
    };

    return {
      // Until the host has answered, no card may claim a model is not downloaded (and offer it).
      models: Object.fromEntries(entries.map((model) => [model.id, freshRecord(model.sizeBytes, 'checking')])),
      freeDiskBytes: 0,
      installedBytes: 0,
      totalRamGb: null,
      initialized: false,

      async init() {
        if (get().initialized) return;
        set({ initialized: true });
        void getTotalRamGb().then(
          (totalRamGb) => set({ totalRamGb }),
          () => undefined,
        );
        await refreshStatuses();
        await get().refreshDisk();
      },

      async reloadModels() {
        await refreshStatuses();
        await get().refreshDisk();
      },

      async refreshDisk() {
        const [freeDiskBytes, installedBytes] = await Promise.all([
          downloads.getFreeDisk().catch(() => 0),
          downloads.getInstalledBytes().catch(() => 0),
        ]);
        set({ freeDiskBytes, installedBytes });
      },

      meetsRam: (model) => fitsMachineMemory(model, get().totalRamGb),

      async download(id) {
        const model = find(id);
        const record = get().models[id];
        if (!model || !record || record.status === 'downloading') return;
        if (!get().meetsRam(model)) {
          put(id, {
            ...freshRecord(model.sizeBytes, 'error'),
            error: t('local_models.error_needs_ram', { gb: model.minRamGb, have: get().totalRamGb }),
          });
          return;
        }
        put(id, freshRecord(model.sizeBytes, 'downloading'));
        await transfer(id, downloads.startDownload(model, onTick(id)), t('local_models.error_download_failed'));
      },

      async resume(id) {
        const model = find(id);
        if (!model || !get().models[id]) return;
        update(id, (record) => ({ ...record, status: 'downloading', error: null, reason: null }));
        await transfer(id, downloads.resume(model, onTick(id)), t('local_models.error_resume_failed'));
      },

      async pause(id) {
        try {
          await downloads.pause(id);
          update(id, (record) => ({ ...record, status: 'paused', error: null, reason: null }));
        } catch (error) {
          update(id, (record) => ({ ...record, status: 'error', error: errorText(error, t('local_models.error_pause_failed')) }));
        }
      },

      async cancel(id) {
        await downloads.cancel(id);
        put(id, freshRecord(find(id)?.sizeBytes ?? 0));
        await get().refreshDisk();
      },

      async remove(id) {
        await downloads.remove(id);
        put(id, freshRecord(find(id)?.sizeBytes ?? 0));
        await get().refreshDisk();
      },
    };
  });
}

/** The page's download records; filled from the catalog of the platform detected at start. */
export const LocalModelsModel = createLocalModelsModel();

export function useLocalModels<T>(selector: (state: LocalModelsState) => T): T {
  return useStore(LocalModelsModel, selector);
}
