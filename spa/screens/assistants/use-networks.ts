import { useCallback, useEffect, useState } from 'react';
import type { NeuralNetwork } from '@/api/assistants';
import { UserAssistantsModel, type AssistantsModelApi } from '@/model/assistants/assistants';

export interface NetworksView {
  /** null while loading or after a failure. */
  networks: NeuralNetwork[] | null;
  loading: boolean;
  failed: boolean;
  retry: () => void;
}

/** The network catalogue from the page-wide cache, with a retry after a failure. */
export function useNetworks(model: AssistantsModelApi = UserAssistantsModel): NetworksView {
  const [networks, setNetworks] = useState<NeuralNetwork[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    setFailed(false);
    model.getAssistantsTypesCached({ force: attempt > 0 }).then(
      (list) => live && setNetworks(list),
      () => live && setFailed(true),
    );
    return () => {
      live = false;
    };
  }, [model, attempt]);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { networks, loading: networks === null && !failed, failed, retry };
}
