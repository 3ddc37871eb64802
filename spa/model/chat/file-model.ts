/**
 * The files of the message being written (`FileModel`, one per page). They are uploaded to the
 * user's library in the background, at most five at a time; an upload that fails is tried once
 * more, then the file is dropped with a notice. A send takes the ids of the uploaded files and
 * waits while an upload still runs.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { failureOf } from '@/api/auth-errors';
import type { UploadOptions, UserFileRecord } from '@/api/send';
import { isRequestCancelled } from '@/lib/failures';

export const MAX_FILES = 20;
export const MAX_FILE_BYTES = 20 * 1024 * 1024;
export const MAX_PARALLEL_UPLOADS = 5;

export type AttachmentState = 'in_queue' | 'success' | 'error';

export interface Attachment {
  localId: string;
  file?: File;
  name: string;
  type: string;
  state: AttachmentState;
  loading: boolean;
  upload_progress: number;
  message?: string;
  data?: UserFileRecord;
}

const ACCEPTED_TYPES = new Set([
  'image/jpeg',
  'image/png',
  'image/gif',
  'image/webp',
  'application/pdf',
  'application/msword',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  'application/vnd.ms-excel',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  'application/vnd.ppt',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  'text/plain',
  'text/markdown',
]);

/** The file chooser's `accept`: the types above and the ".md" ending. */
export const ACCEPT_ATTRIBUTE = [...ACCEPTED_TYPES, '.md'].join(',');

export function isAcceptedFile(file: Pick<File, 'name' | 'type'>): boolean {
  return ACCEPTED_TYPES.has(file.type) || file.name.toLowerCase().endsWith('.md');
}

export function newLocalId(now: number = Date.now(), random: () => number = Math.random): string {
  let tail = '';
  while (tail.length < 8) tail += Math.floor(random() * 36).toString(36);
  return `${now}-${tail}`;
}

export interface FileModelState {
  files: Attachment[];
}

export interface FileModelTexts {
  notSupported: (name: string) => string;
  uploadFailed: (name: string) => string;
}

export interface FileModelDeps {
  upload: (file: File, options: UploadOptions) => Promise<UserFileRecord>;
  notify: (message: string) => void;
  texts: () => FileModelTexts;
  newId?: () => string;
}

function serviceMessage(error: unknown): string | null {
  const message = failureOf(error).body.message;
  return typeof message === 'string' && message.trim() !== '' ? message : null;
}


export function createFileModel(deps: FileModelDeps) {
  const newId = deps.newId ?? (() => newLocalId());
  const store = createStore<FileModelState>(() => ({ files: [] }));
  /** Local ids waiting for an upload slot, in order. */
  let queue: string[] = [];
  const running = new Map<string, AbortController>();
  const attempts = new Map<string, number>();

  const get = () => store.getState().files;
  const patch = (localId: string, change: Partial<Attachment>) =>
    store.setState({ files: get().map((f) => (f.localId === localId ? { ...f, ...change } : f)) });
  const drop = (localId: string) => {
    queue = queue.filter((id) => id !== localId);
    attempts.delete(localId);
    store.setState({ files: get().filter((f) => f.localId !== localId) });
  };

  function pump() {
    while (running.size < MAX_PARALLEL_UPLOADS && queue.length > 0) {
      const localId = queue.shift()!;
      const item = get().find((f) => f.localId === localId);
      if (!item?.file) continue;
      void upload(item);
    }
  }

  async function upload(item: Attachment) {
    const controller = new AbortController();
    running.set(item.localId, controller);
    patch(item.localId, { loading: true, state: 'in_queue', upload_progress: 0 });
    try {
      const record = await deps.upload(item.file!, {
        signal: controller.signal,
        onProgress: (percent) => patch(item.localId, { upload_progress: percent }),
      });
      if (controller.signal.aborted) return;
      patch(item.localId, { state: 'success', loading: false, upload_progress: 100, data: record });
    } catch (error) {
      if (controller.signal.aborted || isRequestCancelled(error)) {
        drop(item.localId);
        return;
      }
      const tries = (attempts.get(item.localId) ?? 0) + 1;
      attempts.set(item.localId, tries);
      if (tries < 2) {
        patch(item.localId, { state: 'in_queue', loading: false, upload_progress: 0 });
        queue.unshift(item.localId);
      } else {
        drop(item.localId);
        deps.notify(serviceMessage(error) ?? deps.texts().uploadFailed(item.name));
      }
    } finally {
      if (running.get(item.localId) === controller) running.delete(item.localId);
      pump();
    }
  }

  const model = {
    store,
    maxFiles: MAX_FILES,
    files: () => get(),
    successfulFileIds(): string[] {
      return get().flatMap((f) => (f.state === 'success' && f.data?.id !== undefined ? [String(f.data.id)] : []));
    },
    /** The records of the uploaded files, as a sent message shows them. */
    successfulFiles(): UserFileRecord[] {
      return get().flatMap((f) => (f.state === 'success' && f.data ? [f.data] : []));
    },
    hasLoading: () => get().some((f) => f.state === 'in_queue' || f.loading),
    canPickMore: () => get().length < MAX_FILES,
    /** Files picked, pasted or dropped: accepted ones are queued while places remain. */
    uploadWebFiles(files: readonly File[]): void {
      const added: Attachment[] = [];
      for (const file of files) {
        if (!isAcceptedFile(file)) {
          deps.notify(deps.texts().notSupported(file.name));
          continue;
        }
        if (file.size > MAX_FILE_BYTES) continue;
        if (get().length + added.length >= MAX_FILES) break;
        added.push({ localId: newId(), file, name: file.name, type: file.type || 'application/octet-stream', state: 'in_queue', loading: false, upload_progress: 0 });
      }
      if (added.length === 0) return;
      store.setState({ files: [...get(), ...added] });
      queue.push(...added.map((a) => a.localId));
      pump();
    },
    /** Files already in the library: attached without uploading again. */
    addExistingUploadedFiles(records: readonly UserFileRecord[]): void {
      const added: Attachment[] = [];
      for (const record of records) {
        if (record.id === undefined || record.id === null) continue;
        if ([...get(), ...added].some((f) => String(f.data?.id) === String(record.id))) continue;
        if (get().length + added.length >= MAX_FILES) break;
        const name = record.file_name || record.file_original_name || 'file';
        added.push({ localId: newId(), name, type: record.file_mime_type ?? '', state: 'success', loading: false, upload_progress: 100, data: record });
      }
      if (added.length > 0) store.setState({ files: [...get(), ...added] });
    },
    addAlreadyUploadedImage(fileId: string, url: string, name: string, type = 'image/jpeg'): void {
      model.addExistingUploadedFiles([{ id: fileId, url, file_name: name, file_mime_type: type }]);
    },
    removeFile(localId: string): void {
      running.get(localId)?.abort();
      running.delete(localId);
      drop(localId);
      pump();
    },
    removeFileByServerId(fileId: string): void {
      const item = get().find((f) => String(f.data?.id) === fileId);
      if (item) model.removeFile(item.localId);
    },
    /** After every handed-over send and when the chat changes. */
    clearFilesAndQueue(): void {
      for (const controller of running.values()) controller.abort();
      running.clear();
      queue = [];
      attempts.clear();
      store.setState({ files: [] });
    },
  };
  return model;
}

export type FileModelApi = ReturnType<typeof createFileModel>;

export function useFiles<T>(model: FileModelApi, selector: (state: FileModelState) => T): T {
  return useStore(model.store as StoreApi<FileModelState>, selector);
}
