import { useEffect, useRef, useState } from 'react';
import { getMarketplaceAgents, type MarketplaceAgent, type MarketplaceQuery } from '@/api/assistants';

export const MARKETPLACE_SEARCH_DELAY_MS = 350;

/** `value`, once it has stayed the same for `delayMs`. */
export function useDebounced<T>(value: T, delayMs: number): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}

export interface MarketplaceView {
  agents: MarketplaceAgent[] | null;
  failed: boolean;
}

/**
 * The templates for a query. A new query cancels the one before, and an answer that still arrives
 * for an older query is dropped, so the list always belongs to what is chosen now.
 */
export function useMarketplaceAgents(query: MarketplaceQuery, load: typeof getMarketplaceAgents = getMarketplaceAgents): MarketplaceView {
  const [view, setView] = useState<MarketplaceView>({ agents: null, failed: false });
  const latest = useRef(0);
  const { category, search, sort } = query;
  useEffect(() => {
    const seq = ++latest.current;
    const abort = new AbortController();
    setView((v) => ({ agents: v.agents, failed: false }));
    load({ category, search, sort }, abort.signal).then(
      (agents) => seq === latest.current && setView({ agents, failed: false }),
      () => seq === latest.current && !abort.signal.aborted && setView({ agents: null, failed: true }),
    );
    return () => abort.abort();
  }, [category, search, sort, load]);
  return view;
}
