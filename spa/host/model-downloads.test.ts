import { describe, expect, it } from 'vitest';
import { deferred, fakeHost, flush, type CommandHandlers } from '@/test/fake-host';
import {
  browserDownloads,
  createDesktopDownloads,
  createDownloadsFacade,
  InsufficientStorageError,
  type DownloadProgressUpdate,
} from './model-downloads';
import { DESKTOP_LOCAL_MODELS, LOCAL_MODELS, type LocalModel } from './local-model-catalog';

const qwen = DESKTOP_LOCAL_MODELS[0]!; // qwen2.5-7b, 4683074240 bytes
const mistral = DESKTOP_LOCAL_MODELS[1]!;
const find = (id: string) => DESKTOP_LOCAL_MODELS.find((m) => m.id === id);

function setup(handlers: CommandHandlers = {}) {
  const host = fakeHost({ download_free_disk: () => 0, ...handlers });
  const downloads = createDesktopDownloads({ getBridge: () => host.bridge, findModel: find });
  return { host, downloads };
}

/** A host whose transfers end only when the test says so. */
function pendingStarts() {
  const transfers = new Map<string, ReturnType<typeof deferred<unknown>>>();
  const handler: NonNullable<CommandHandlers['download_start']> = (args) => {
    const transfer = deferred<unknown>();
    transfers.set(args.modelId, transfer);
    return transfer.promise;
  };
  return { handler, transfers };
}

describe('starting a download', () => {
  it('refuses when the known free space is under 1.3 × the size, before anything is sent', async () => {
    const { host, downloads } = setup({ download_free_disk: () => 6_000_000_000 });
    const failure = await downloads.startDownload(qwen, () => undefined).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(InsufficientStorageError);
    expect(failure).toMatchObject({
      name: 'InsufficientStorageError',
      message: 'Need 7 GB but only 6 GB free.',
      requiredBytes: Math.floor(4683074240 * 1.3),
      availableBytes: 6_000_000_000,
    });
    // Resuming a half-finished file asks for the full room as well.
    await expect(downloads.resume(qwen, () => undefined)).rejects.toBeInstanceOf(InsufficientStorageError);
    expect(host.callsOf('download_start')).toEqual([]);
    expect(host.listens).toEqual([]);
  });

  it.each([
    ['unknown (0)', 0],
    ['enough', 7_000_000_000],
    ['a failing query (counts as unknown)', 'fail'],
  ])('goes ahead when the free space is %s', async (_label, free) => {
    const { host, downloads } = setup({
      download_free_disk: () => {
        if (free === 'fail') throw 'cannot read free disk: denied';
        return free;
      },
      download_start: () => ({ kind: 'completed', path: '/models/q.gguf' }),
    });
    await expect(downloads.startDownload(qwen, () => undefined)).resolves.toBe('/models/q.gguf');
    expect(host.callsOf('download_start')).toHaveLength(1);
  });

  it('sends the catalog entry as the exact argument record; null digest when the entry has none', async () => {
    const { host, downloads } = setup({ download_start: () => ({ kind: 'completed', path: 'p' }) });
    await downloads.startDownload(qwen, () => undefined);
    await downloads.resume(LOCAL_MODELS[0] as LocalModel, () => undefined);
    expect(host.callsOf('download_start')).toEqual([
      {
        modelId: 'qwen2.5-7b',
        url: qwen.downloadUrl,
        fileName: 'qwen2.5-7b-instruct-q4_k_m.gguf',
        totalBytes: 4683074240,
        sha256: qwen.sha256,
        resume: false,
      },
      {
        modelId: 'qwen2.5-1.5b',
        url: LOCAL_MODELS[0]!.downloadUrl,
        fileName: 'qwen2.5-1.5b-q4_k_m.gguf',
        totalBytes: 985661440,
        sha256: null,
        resume: true,
      },
    ]);
  });

  it.each([
    [{ kind: 'paused' }],
    [{ kind: 'cancelled' }],
    [null],
  ])('an outcome other than "completed" (%j) fails with the paused marker', async (outcome) => {
    const { downloads } = setup({ download_start: () => outcome });
    await expect(downloads.startDownload(qwen, () => undefined)).rejects.toMatchObject({
      name: 'PausedError',
      code: 'ERR_PAUSED',
      message: 'Download paused.',
    });
  });

  it("passes the host's refusal on unchanged", async () => {
    const { downloads } = setup({
      download_start: () => {
        throw 'server returned HTTP 404';
      },
    });
    await expect(downloads.startDownload(qwen, () => undefined)).rejects.toBe('server returned HTTP 404');
  });

  it('fails with its own plain error when the bridge has no command function', async () => {
    const downloads = createDesktopDownloads({ getBridge: () => ({}) as never, findModel: find });
    await expect(downloads.startDownload(qwen, () => undefined)).rejects.toThrow(
      'The desktop runtime is not available: desktop model downloads require the desktop app.',
    );
  });
});

describe('progress events', () => {
  it('subscribes once, lazily, on the first start', async () => {
    const { handler } = pendingStarts();
    const { host, downloads } = setup({ download_start: handler });
    await downloads.getStatus(qwen).catch(() => undefined);
    expect(host.listens).toEqual([]);
    void downloads.startDownload(qwen, () => undefined);
    void downloads.startDownload(mistral, () => undefined);
    await flush(10);
    expect(host.listens).toEqual(['download-progress']);
  });

  it("routes each event to its model's callback; events without a callback are dropped", async () => {
    const { handler, transfers } = pendingStarts();
    const { host, downloads } = setup({ download_start: handler });
    const seen: Record<string, DownloadProgressUpdate[]> = { a: [], b: [] };
    const first = downloads.startDownload(qwen, (p) => seen.a!.push(p));
    void downloads.startDownload(mistral, (p) => seen.b!.push(p));
    await flush(10);

    host.emit('download-progress', { model_id: 'qwen2.5-7b', bytes_written: 10, total_bytes: 100 });
    host.emit('download-progress', { model_id: 'mistral-7b-v0.3', bytes_written: 20, total_bytes: 200 });
    host.emit('download-progress', { model_id: 'phi-4', bytes_written: 1, total_bytes: 1 });
    transfers.get('qwen2.5-7b')!.resolve({ kind: 'completed', path: 'p' });
    await first;
    // After its start has settled the model's callback is gone.
    host.emit('download-progress', { model_id: 'qwen2.5-7b', bytes_written: 99, total_bytes: 100 });

    expect(seen.a).toEqual([{ bytesWritten: 10, totalBytes: 100 }]);
    expect(seen.b).toEqual([{ bytesWritten: 20, totalBytes: 200 }]);
  });

  it('a start for a model whose transfer is still pending joins it instead of starting a second', async () => {
    const { handler, transfers } = pendingStarts();
    const { host, downloads } = setup({ download_start: handler });
    const seen: number[] = [];
    const first = downloads.startDownload(qwen, () => seen.push(1));
    await flush(10);
    const second = downloads.resume(qwen, () => seen.push(2));
    await flush(10);
    host.emit('download-progress', { model_id: 'qwen2.5-7b', bytes_written: 5, total_bytes: 10 });
    transfers.get('qwen2.5-7b')!.resolve({ kind: 'completed', path: 'p' });
    await expect(Promise.all([first, second])).resolves.toEqual(['p', 'p']);
    expect(host.callsOf('download_start')).toHaveLength(1);
    expect(seen).toEqual([2]);
  });
});

describe('cancel, pause and remove', () => {
  it("cancel sends the entry's file name and waits until the pending start has settled", async () => {
    const { handler, transfers } = pendingStarts();
    const { host, downloads } = setup({ download_start: handler, download_cancel: () => null });
    const start = downloads.startDownload(qwen, () => undefined).catch((e: unknown) => e);
    await flush(10);

    let cancelled = false;
    const cancel = downloads.cancel('qwen2.5-7b').then(() => (cancelled = true));
    await flush(10);
    expect(host.callsOf('download_cancel')).toEqual([{ modelId: 'qwen2.5-7b', fileName: qwen.fileName }]);
    expect(cancelled).toBe(false);

    transfers.get('qwen2.5-7b')!.resolve({ kind: 'cancelled' });
    await cancel;
    expect(cancelled).toBe(true);
    expect(await start).toMatchObject({ code: 'ERR_PAUSED' });
  });

  it('pause waits until the pending start has settled, so a resume after it starts a new transfer', async () => {
    const { handler, transfers } = pendingStarts();
    const { host, downloads } = setup({ download_start: handler, download_pause: () => null });
    const start = downloads.startDownload(qwen, () => undefined).catch((e: unknown) => e);
    await flush(10);

    let paused = false;
    const pause = downloads.pause('qwen2.5-7b').then(() => (paused = true));
    await flush(10);
    expect(host.callsOf('download_pause')).toEqual([{ modelId: 'qwen2.5-7b' }]);
    expect(paused).toBe(false);

    transfers.get('qwen2.5-7b')!.resolve({ kind: 'paused' });
    await pause;
    expect(await start).toMatchObject({ code: 'ERR_PAUSED' });

    void downloads.resume(qwen, () => undefined).catch(() => undefined);
    await flush(10);
    expect(host.callsOf('download_start').map((args) => args.resume)).toEqual([false, true]);
  });

  it('cancel of an unknown id sends an empty file name; remove of an unknown id sends nothing', async () => {
    const { host, downloads } = setup({ download_cancel: () => null, download_remove: () => null });
    await downloads.cancel('nope');
    await downloads.remove('nope');
    await downloads.remove('phi-4');
    expect(host.callsOf('download_cancel')).toEqual([{ modelId: 'nope', fileName: '' }]);
    expect(host.callsOf('download_remove')).toEqual([{ fileName: 'phi-4-q4_k_m.gguf' }]);
  });
});

describe('status and disk queries', () => {
  it('maps the status record and falls back to the catalog size for a total of 0', async () => {
    const { downloads } = setup({
      download_status: (args) => ({ status: 'paused', bytes_written: 400, total_bytes: args.fileName === qwen.fileName ? 0 : 1000 }),
    });
    await expect(downloads.getStatus(qwen)).resolves.toEqual({ status: 'paused', bytesWritten: 400, totalBytes: 4683074240 });
    await expect(downloads.getStatus(mistral)).resolves.toEqual({ status: 'paused', bytesWritten: 400, totalBytes: 1000 });
  });

  it('answers 0 free and installed bytes when the queries fail', async () => {
    const { downloads } = setup({
      download_free_disk: () => {
        throw 'cannot read free disk: x';
      },
    });
    await expect(downloads.getFreeDisk()).resolves.toBe(0);
    await expect(downloads.getInstalledBytes()).resolves.toBe(0);
  });
});

describe('outside the desktop host', () => {
  const facade = createDownloadsFacade(
    { ...browserDownloads, getFreeDisk: async () => 42 },
    browserDownloads,
    () => false,
  );

  it('reads every model as not downloaded and a start fails', async () => {
    await expect(facade.getStatus(qwen)).resolves.toEqual({ status: 'idle', bytesWritten: 0, totalBytes: qwen.sizeBytes });
    await expect(facade.startDownload(qwen, () => undefined)).rejects.toThrow(
      'Local model downloads are only available in the mobile app.',
    );
    await expect(facade.getFreeDisk()).resolves.toBe(0);
    await expect(facade.getInstalledBytes()).resolves.toBe(0);
  });
});
