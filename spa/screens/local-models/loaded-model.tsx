import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { formatFileSizeBytes } from '@/lib/file-size';
import { findLocalModel } from '@/model/local-ai/catalog';
import { LocalLlmRuntime, useLocalLlmRuntime } from '@/model/local-ai/local-llm-runtime';
import { Button } from '@/ui';
import './loaded-model.css';

/** The memory figure moves while the model's pages are read in; this is often enough to follow it. */
const MEMORY_POLL_MS = 5_000;

export type LoadedModelState =
  | { kind: 'none' }
  | { kind: 'loading'; modelId: string }
  | { kind: 'loaded'; modelId: string; memoryBytes: number | null; contextSize: number | null };

/**
 * Which model is loading or loaded, whoever loaded it; the host's memory figure is asked for while
 * one is loaded. The first use in a page asks the host for a server it still runs for an earlier page.
 */
export function useLoadedModel(): LoadedModelState {
  const loadingModelId = useLocalLlmRuntime((s) => s.loadingModelId);
  const loadedModelId = useLocalLlmRuntime((s) => s.loadedModelId);
  const memoryBytes = useLocalLlmRuntime((s) => s.memoryBytes);
  const contextSize = useLocalLlmRuntime((s) => s.contextSize);

  useEffect(() => {
    void LocalLlmRuntime.getState().recover();
  }, []);

  useEffect(() => {
    if (loadedModelId === null) return;
    const refresh = () => void LocalLlmRuntime.getState().refreshMemory();
    refresh();
    const timer = setInterval(refresh, MEMORY_POLL_MS);
    return () => clearInterval(timer);
  }, [loadedModelId]);

  if (loadingModelId !== null) return { kind: 'loading', modelId: loadingModelId };
  if (loadedModelId !== null) return { kind: 'loaded', modelId: loadedModelId, memoryBytes, contextSize };
  return { kind: 'none' };
}

/**
 * "Loaded · 4.6 GB in memory · 4,096-token context", or "Loading model…". `compact` keeps only
 * the memory, for narrow places; the whole line is then its hover text.
 */
export function LoadedModelFacts({ state, compact = false }: { state: LoadedModelState; compact?: boolean }) {
  const { t, i18n } = useTranslation();
  if (state.kind === 'none') return null;
  if (state.kind === 'loading') return <span data-testid="loaded-model-facts">{t('local_chat.loading_model')}</span>;
  const loaded = t('local_models.state_loaded');
  const memory = state.memoryBytes !== null ? formatFileSizeBytes(state.memoryBytes) : null;
  const facts = [loaded];
  if (memory !== null) facts.push(t('local_models.memory', { size: memory }));
  if (state.contextSize !== null) {
    facts.push(t('local_models.context_running', { tokens: new Intl.NumberFormat(i18n.language).format(state.contextSize) }));
  }
  const whole = facts.join(' · ');
  return (
    <span data-testid="loaded-model-facts" title={compact ? whole : undefined}>
      {compact ? [loaded, ...(memory !== null ? [memory] : [])].join(' · ') : whole}
    </span>
  );
}

/** Eject for a loaded model, Cancel for one loading; nothing otherwise. */
export function LoadedModelAction({ state }: { state: LoadedModelState }) {
  const { t } = useTranslation();
  const busy = useLocalLlmRuntime((s) => s.phase === 'generating' || s.answering > 0);
  if (state.kind === 'loading') {
    return (
      <Button variant="secondary" size="sm" onClick={() => void LocalLlmRuntime.getState().cancelLoading()} testId="loaded-model-cancel">
        {t('common.cancel')}
      </Button>
    );
  }
  if (state.kind !== 'loaded') return null;
  return (
    <Button
      variant="secondary"
      size="sm"
      disabled={busy}
      title={t('local_chat.eject_hint')}
      onClick={() => void LocalLlmRuntime.getState().unload(state.modelId).catch(() => undefined)}
      testId="loaded-model-eject"
    >
      {t('local_chat.eject')}
    </Button>
  );
}

/**
 * The local model in memory, wherever it was loaded from: its name, loading or loaded with its
 * memory and context, and Eject or Cancel. Shows nothing while no model is loaded; it can stand
 * in any bar or panel.
 */
export function LocalModelStatus() {
  const state = useLoadedModel();
  if (state.kind === 'none') return null;
  const name = findLocalModel(state.modelId)?.name ?? state.modelId;
  return (
    <div className="loaded-model" role="status" data-testid="local-model-status" data-state={state.kind}>
      <span className="loaded-model__text">
        <span className="loaded-model__name">{name}</span>
        <span className="loaded-model__facts">
          <LoadedModelFacts state={state} />
        </span>
      </span>
      <LoadedModelAction state={state} />
    </div>
  );
}
