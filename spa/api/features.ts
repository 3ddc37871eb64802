import { apiClient } from './client';

export type FeatureFlags = Record<string, unknown>;

/** The service's feature flags; an answer without `flags` means none is on. Failures reach the caller. */
export async function fetchFeatureFlags(): Promise<FeatureFlags> {
  const { data } = await apiClient.get<unknown>('/api/v1/features', { skipErrorToast: true });
  const flags = typeof data === 'object' && data !== null ? (data as { flags?: unknown }).flags : undefined;
  return typeof flags === 'object' && flags !== null && !Array.isArray(flags) ? (flags as FeatureFlags) : {};
}
