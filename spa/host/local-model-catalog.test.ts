import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DESKTOP_LOCAL_MODELS,
  findLocalModel,
  fitsMachineMemory,
  getLocalModels,
  isAssistantAvailableOnPlatform,
  LOCAL_MODELS,
} from './local-model-catalog';

const desktop = () => vi.stubGlobal('window', { __QUORBLE_INTERNALS__: {} });
const browser = () => vi.stubGlobal('window', {});
afterEach(() => vi.unstubAllGlobals());

describe('local model catalog', () => {
  it('lists the desktop models in the host and the phone models elsewhere, in catalog order', () => {
    desktop();
    expect(getLocalModels().map((m) => m.id)).toEqual(['qwen2.5-7b', 'mistral-7b-v0.3', 'llama-3.1-8b', 'qwen2.5-coder-7b', 'phi-4']);
    browser();
    expect(getLocalModels().map((m) => m.id)).toEqual(['qwen2.5-1.5b', 'llama-3.2-3b', 'llama-3.2-1b', 'lfm2.5-1.2b']);
  });

  it('keeps the entries consistent: digests on desktop only, distinct ids, local file names differ from remote ones', () => {
    for (const m of DESKTOP_LOCAL_MODELS) expect(m.sha256).toMatch(/^[0-9a-f]{64}$/);
    for (const m of LOCAL_MODELS) expect(m.sha256).toBeUndefined();
    const all = [...DESKTOP_LOCAL_MODELS, ...LOCAL_MODELS];
    expect(new Set(all.map((m) => m.id)).size).toBe(all.length);
    for (const m of all) {
      const remote = m.downloadUrl.slice(m.downloadUrl.lastIndexOf('/') + 1);
      expect(remote).toMatch(/-Q4_K_M\.gguf$/);
      expect(m.fileName).not.toBe(remote);
      expect(m.fileName).toBe(m.fileName.toLowerCase());
    }
    expect(findLocalModel('phi-4')).toBeUndefined(); // browser: desktop ids unknown
  });

  it.each([
    ['desktop', desktop, 'phi-4', 'Phi-4 14B'],
    ['desktop', desktop, 'Phi-4', undefined],
    ['desktop', desktop, 'qwen2.5-1.5b', undefined],
    ['browser', browser, 'qwen2.5-1.5b', 'Qwen 2.5 1.5B'],
    ['browser', browser, 'qwen2.5-7b', undefined],
  ])('%s: findLocalModel(%s)', (_, platform, id, name) => {
    platform();
    expect(findLocalModel(id)?.name).toBe(name);
  });

  it.each([
    ['desktop', desktop, {}, true],
    ['desktop', desktop, { settings: { local_model_id: '' } }, true],
    ['desktop', desktop, { settings: { local_model_id: 42 } }, true],
    ['desktop', desktop, { settings: { local_model_id: 'qwen2.5-7b' } }, true],
    ['desktop', desktop, { settings: { local_model_id: 'qwen2.5-1.5b' } }, false],
    ['browser', browser, { settings: { local_model_id: 'qwen2.5-1.5b' } }, false],
    ['browser', browser, { settings: { local_model_id: '' } }, true],
    ['browser', browser, { settings: null }, true],
  ])('%s: assistant %j available → %s', (_, platform, assistant, available) => {
    platform();
    expect(isAssistantAvailableOnPlatform(assistant)).toBe(available);
  });

  it.each([
    [null, 16, true],
    [8, 8, true],
    [15, 16, false],
  ])('memory %s GiB fits a model needing %i GB → %s', (ram, min, fits) => {
    expect(fitsMachineMemory({ ...DESKTOP_LOCAL_MODELS[0]!, minRamGb: min }, ram)).toBe(fits);
  });
});
