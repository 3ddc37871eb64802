import { afterEach, describe, expect, it, vi } from 'vitest';
import { fetchFeatureFlags } from '@/api/features';
import { apiClient } from '@/api/client';
import { toast } from '@/lib/toast';
import { fakeAdapter } from '@/test/fake-http';
import { createFeatureFlagsStore } from './feature-flags';

afterEach(() => vi.restoreAllMocks());

describe('fetchFeatureFlags', () => {
  it.each([
    ['flags present', { flags: { calls_group_voice: true } }, { calls_group_voice: true }],
    ['no flags member', { data: {} }, {}],
    ['flags not an object', { flags: 'yes' }, {}],
  ])('%s', async (_, body, expected) => {
    const { adapter, requests } = fakeAdapter(() => ({ status: 200, data: body }));
    apiClient.defaults.adapter = adapter;
    expect(await fetchFeatureFlags()).toEqual(expected);
    expect(requests[0]!.url).toMatch(/\|\/api\/v1\/features$/);
  });

  it('a failing request shows no notice', async () => {
    const showError = vi.spyOn(toast, 'error');
    apiClient.defaults.adapter = fakeAdapter(() => ({ status: 500, data: {} })).adapter;
    await expect(fetchFeatureFlags()).rejects.toThrow();
    expect(showError).not.toHaveBeenCalled();
  });
});

describe('FeatureFlagsModel', () => {
  it('a flag is on only when exactly true', async () => {
    const store = createFeatureFlagsStore(async () => ({ a: true, b: 'true', c: 1 }), () => 42);
    await store.getState().refresh();
    const { isEnabled, loaded, lastFetchedAt } = store.getState();
    expect([isEnabled('a'), isEnabled('b'), isEnabled('c'), isEnabled('d')]).toEqual([true, false, false, false]);
    expect({ loaded, lastFetchedAt }).toEqual({ loaded: true, lastFetchedAt: 42 });
  });

  it('concurrent refreshes share one load; a failed load keeps the previous flags', async () => {
    const load = vi.fn().mockResolvedValueOnce({ calls_group_video: true }).mockRejectedValueOnce(new Error('503'));
    let now = 1000;
    const store = createFeatureFlagsStore(load, () => now);
    await Promise.all([store.getState().refresh(), store.getState().refresh()]);
    expect(load).toHaveBeenCalledTimes(1);
    now = 2000;
    await store.getState().refresh();
    expect(store.getState()).toMatchObject({
      flags: { calls_group_video: true },
      loaded: true,
      loading: false,
      lastFetchedAt: 2000,
      inFlight: null,
    });
  });

  it('reset empties the flags, and a load still running when it happened writes nothing', async () => {
    let finish!: (flags: Record<string, unknown>) => void;
    const store = createFeatureFlagsStore(() => new Promise((resolve) => (finish = resolve)));
    const running = store.getState().refresh();
    expect(store.getState().loading).toBe(true);
    store.getState().reset();
    finish({ calls_group_voice: true });
    await running;
    expect(store.getState()).toMatchObject({ flags: {}, loaded: false, lastFetchedAt: 0, inFlight: null });
  });
});
