import { describe, expect, it, vi } from 'vitest';
import { deferred } from '@/test/fake-host';
import {
  InsufficientStorageError,
  PausedError,
  type DownloadProgressCallback,
  type LocalModelDownloads,
} from '@/host/model-downloads';
import { DESKTOP_LOCAL_MODELS } from '@/host/local-model-catalog';
import { applyProgressTick, createLocalModelsModel, freshRecord, type DownloadRecord } from './local-models';

const PHI = DESKTOP_LOCAL_MODELS[4]!;
const QWEN = DESKTOP_LOCAL_MODELS[0]!;

function fakeDownloads(overrides: Partial<LocalModelDownloads> = {}): LocalModelDownloads {
  return {
    getStatus: vi.fn(async (model) => ({ status: 'idle', bytesWritten: 0, totalBytes: model.sizeBytes })),
    startDownload: vi.fn(async () => '/models/x.gguf'),
    resume: vi.fn(async () => '/models/x.gguf'),
    pause: vi.fn(async () => undefined),
    cancel: vi.fn(async () => undefined),
    remove: vi.fn(async () => undefined),
    getFreeDisk: vi.fn(async () => 50_000_000_000),
    getInstalledBytes: vi.fn(async () => 1234),
    ...overrides,
  };
}

function setup(downloads = fakeDownloads(), ram: number | null = 32, clock = { now: 1_000 }) {
  const store = createLocalModelsModel({
    downloads,
    catalog: () => DESKTOP_LOCAL_MODELS,
    getTotalRamGb: async () => ram,
    now: () => clock.now,
  });
  return { store, downloads, clock, record: (id = QWEN.id) => store.getState().models[id]! };
}

describe('LocalModelsModel.init and reloadModels', () => {
  it('starts with a record per catalog entry still being checked, and unknown memory', () => {
    const { store } = setup();
    expect(Object.keys(store.getState().models)).toEqual(DESKTOP_LOCAL_MODELS.map((m) => m.id));
    expect(store.getState().models[PHI.id]).toEqual(freshRecord(PHI.sizeBytes, 'checking'));
    expect(store.getState().totalRamGb).toBeNull();
  });

  it('claims no status before the host has answered; a model whose query fails can still be downloaded', async () => {
    const answer = deferred<{ status: string; bytesWritten: number; totalBytes: number }>();
    const downloads = fakeDownloads({
      getStatus: vi.fn(async (model) => {
        if (model.id === PHI.id) throw 'cannot resolve app data dir: x';
        return model.id === QWEN.id ? answer.promise : { status: 'idle', bytesWritten: 0, totalBytes: model.sizeBytes };
      }),
    });
    const { store, record } = setup(downloads);
    const initialized = store.getState().init();
    await Promise.resolve();
    expect(record().status).toBe('checking');
    answer.resolve({ status: 'paused', bytesWritten: 10, totalBytes: 100 });
    await initialized;
    expect(record().status).toBe('paused');
    expect(record(PHI.id).status).toBe('idle');
  });

  it("takes the host's view of every model, keeps a record whose query fails, then reads the disk", async () => {
    const downloads = fakeDownloads({
      getStatus: vi.fn(async (model) => {
        if (model.id === PHI.id) throw 'cannot resolve app data dir: x';
        if (model.id === QWEN.id) return { status: 'installed', bytesWritten: 4_000_000_000, totalBytes: 0 };
        return { status: 'paused', bytesWritten: 10, totalBytes: 100 };
      }),
    });
    const { store, record } = setup(downloads, 15);
    store.setState({ models: { ...store.getState().models, [PHI.id]: { ...freshRecord(1, 'error'), error: 'old' } } });

    await store.getState().init();
    expect(record()).toMatchObject({ status: 'installed', bytesWritten: 4_000_000_000, totalBytes: QWEN.sizeBytes, error: null });
    expect(record('mistral-7b-v0.3')).toMatchObject({ status: 'paused', bytesWritten: 10, totalBytes: 100 });
    expect(record(PHI.id)).toMatchObject({ status: 'error', error: 'old' });
    expect(store.getState()).toMatchObject({ freeDiskBytes: 50_000_000_000, installedBytes: 1234, totalRamGb: 15, initialized: true });
  });

  it('does its work only once per page; reloadModels asks again every time, without the memory query', async () => {
    const ram = vi.fn(async () => 16);
    const downloads = fakeDownloads();
    const store = createLocalModelsModel({ downloads, catalog: () => DESKTOP_LOCAL_MODELS, getTotalRamGb: ram });
    await store.getState().init();
    await store.getState().init();
    await store.getState().reloadModels();
    expect(ram).toHaveBeenCalledTimes(1);
    expect(downloads.getStatus).toHaveBeenCalledTimes(DESKTOP_LOCAL_MODELS.length * 2);
    expect(downloads.getFreeDisk).toHaveBeenCalledTimes(2);
  });
});

describe('meetsRam', () => {
  it.each([
    [null, PHI, true],
    [8, QWEN, true],
    [7, QWEN, false],
    [15, PHI, false],
    [16, PHI, true],
  ])('memory %s GB, %s', async (ram, model, fits) => {
    const { store } = setup(fakeDownloads(), ram);
    await store.getState().init();
    expect(store.getState().meetsRam(model)).toBe(fits);
  });
});

describe('download', () => {
  it('runs idle → downloading → installed, applying progress and refreshing the disk', async () => {
    const transfer = deferred<string>();
    let progress: DownloadProgressCallback = () => undefined;
    const downloads = fakeDownloads({
      startDownload: vi.fn((_model, onProgress) => {
        progress = onProgress;
        return transfer.promise;
      }),
    });
    const { store, record } = setup(downloads);
    const running = store.getState().download(QWEN.id);
    expect(record().status).toBe('downloading');
    progress({ bytesWritten: 500, totalBytes: 1000 });
    expect(record()).toMatchObject({ status: 'downloading', bytesWritten: 500, totalBytes: 1000 });

    // A second download of a running model is refused.
    await store.getState().download(QWEN.id);
    expect(downloads.startDownload).toHaveBeenCalledTimes(1);

    transfer.resolve('/models/q.gguf');
    await running;
    expect(record()).toMatchObject({ status: 'installed', bytesWritten: 1000, totalBytes: 1000, error: null });
    expect(downloads.getFreeDisk).toHaveBeenCalled();
  });

  it('refuses a model that needs more memory, with the machine named, without sending anything', async () => {
    const { store, downloads, record } = setup(fakeDownloads(), 15);
    await store.getState().init();
    await store.getState().download(PHI.id);
    expect(record(PHI.id)).toMatchObject({ status: 'error', error: 'Needs 16 GB RAM (this device has 15 GB).', bytesWritten: 0 });
    expect(downloads.startDownload).not.toHaveBeenCalled();
  });

  it.each([
    ['the paused marker', new PausedError(), 'paused', null, null],
    ['not enough disk', new InsufficientStorageError(7_000_000_000, 5_000_000_000), 'error', 'Need 7 GB but only 5 GB free.', null],
    ['a host refusal (a string)', 'integrity check failed: expected sha256 x, got y', 'error', 'Download failed', 'integrity check failed: expected sha256 x, got y'],
    ['an error object', new Error('The desktop runtime is not available'), 'error', 'The desktop runtime is not available', null],
  ])('ends after %s with the right record', async (_label, failure, status, error, reason) => {
    const { store, record } = setup(fakeDownloads({ startDownload: vi.fn(async () => Promise.reject(failure)) }));
    await store.getState().download(QWEN.id);
    expect(record()).toMatchObject({ status, error, reason });
  });

  it('forgets the reason of a failure once the model downloads again', async () => {
    let progress: DownloadProgressCallback = () => undefined;
    const startDownload = vi
      .fn<LocalModelDownloads['startDownload']>()
      .mockRejectedValueOnce('request failed: Could not resolve host: hub.invalid')
      .mockImplementationOnce(async (_model, onProgress) => {
        progress = onProgress;
        return new Promise<string>(() => undefined);
      });
    const { store, record } = setup(fakeDownloads({ startDownload }));
    await store.getState().download(QWEN.id);
    expect(record().reason).toBe('request failed: Could not resolve host: hub.invalid');
    void store.getState().download(QWEN.id);
    expect(record()).toMatchObject({ status: 'downloading', error: null, reason: null });
    await vi.waitFor(() => expect(startDownload).toHaveBeenCalledTimes(2));
    progress({ bytesWritten: 10, totalBytes: 100 });
    expect(record().reason).toBeNull();
  });

  it('resume has its own fallback text and no memory check', async () => {
    const downloads = fakeDownloads({ resume: vi.fn(async () => Promise.reject('stream error: reset')) });
    const { store, record } = setup(downloads, 1);
    await store.getState().init();
    await store.getState().resume(QWEN.id);
    expect(downloads.resume).toHaveBeenCalledTimes(1);
    expect(record()).toMatchObject({ status: 'error', error: 'Resume failed', reason: 'stream error: reset' });
  });
});

describe('pause, cancel and remove', () => {
  it('pause marks the record paused; a failing pause shows the message or "Pause failed"', async () => {
    const { store, record } = setup();
    store.setState({ models: { ...store.getState().models, [QWEN.id]: freshRecord(10, 'downloading') } });
    await store.getState().pause(QWEN.id);
    expect(record().status).toBe('paused');

    const failing = setup(fakeDownloads({ pause: vi.fn(async () => Promise.reject('nope')) }));
    await failing.store.getState().pause(QWEN.id);
    expect(failing.record()).toMatchObject({ status: 'error', error: 'Pause failed' });
  });

  it.each(['cancel', 'remove'] as const)('%s resets the record and refreshes the disk; a failure leaves it', async (op) => {
    const { store, downloads, record } = setup();
    const installed: DownloadRecord = { ...freshRecord(QWEN.sizeBytes, 'installed'), bytesWritten: QWEN.sizeBytes };
    store.setState({ models: { ...store.getState().models, [QWEN.id]: installed } });
    await store.getState()[op](QWEN.id);
    expect(record()).toEqual(freshRecord(QWEN.sizeBytes));
    expect(downloads.getInstalledBytes).toHaveBeenCalledTimes(1);

    const failing = setup(fakeDownloads({ [op]: vi.fn(async () => Promise.reject('cannot create models dir: x')) }));
    failing.store.setState({ models: { ...failing.store.getState().models, [QWEN.id]: installed } });
    await expect(failing.store.getState()[op](QWEN.id)).rejects.toBe('cannot create models dir: x');
    expect(failing.record()).toEqual(installed);
  });
});

describe('applyProgressTick', () => {
  const base: DownloadRecord = { ...freshRecord(1000, 'downloading'), bytesWritten: 100, lastTickAt: 10_000, bytesPerSec: 7 };

  it.each([
    ['the first tick measures nothing', { ...base, lastTickAt: null }, 400, 1000, 10_400, 7],
    ['a tick 100 ms later measures nothing', base, 400, 1000, 10_100, 7],
    ['exactly 250 ms measures nothing', base, 400, 1000, 10_250, 7],
    ['a tick 400 ms later measures delta ÷ interval', base, 500, 1000, 10_400, 1000],
    ['no new bytes keeps the speed', base, 100, 1000, 11_000, 7],
    ['rounds to whole bytes per second', base, 101, 1000, 13_000, 0],
  ])('%s', (_label, record, written, total, now, speed) => {
    expect(applyProgressTick(record, written, total, now)).toEqual({
      status: 'downloading',
      bytesWritten: written,
      totalBytes: total,
      lastTickAt: now,
      bytesPerSec: speed,
      error: null,
      reason: null,
    });
  });

  it('keeps the old total when the event reports 0, and clears an error', () => {
    const tick = applyProgressTick({ ...base, status: 'paused', error: 'x' }, 200, 0, 20_000);
    expect(tick).toMatchObject({ status: 'downloading', totalBytes: 1000, error: null });
  });

  it('ticks 100 ms apart never measure a speed, ticks 350 ms apart always do', () => {
    let fast: DownloadRecord = freshRecord(10_000);
    let paced: DownloadRecord = freshRecord(10_000);
    for (let i = 1; i <= 5; i += 1) {
      fast = applyProgressTick(fast, i * 100, 10_000, i * 100);
      paced = applyProgressTick(paced, i * 350, 10_000, i * 350);
    }
    expect(fast.bytesPerSec).toBeNull();
    expect(paced.bytesPerSec).toBe(1000);
  });
});
