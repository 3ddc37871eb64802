import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { formatFileSizeBytes } from '@/lib/file-size';
import { contextOptions, startContextFor, storeContextChoice, trainedContext, type LocalModel } from '@/model/local-ai/catalog';
import { LocalLlmRuntime, useLocalLlmRuntime } from '@/model/local-ai/local-llm-runtime';
import { LocalModelsModel, useLocalModels } from '@/model/local-ai/local-models';

/**
 * The context the model starts with, among the sizes this machine's memory holds. A model loaded
 * now starts again with the new size; otherwise the size waits for its next start.
 */
export function ContextSizeField({ model }: { model: LocalModel }) {
  const { t, i18n } = useTranslation();
  const totalRamGb = useLocalModels((s) => s.totalRamGb);
  const [chosen, setChosen] = useState(() => startContextFor(model));
  const loaded = useLocalLlmRuntime((s) => (s.loadedModelId === model.id ? s.contextSize : null));
  // Changing the size under a load or an answer would restart the model beneath it.
  const busy = useLocalLlmRuntime((s) => s.loadingModelId !== null || s.answering > 0 || s.phase !== 'idle');

  // The sizes depend on the machine's memory, which the host is asked for once per page.
  useEffect(() => {
    void LocalModelsModel.getState().init();
  }, []);

  const number = new Intl.NumberFormat(i18n.language);
  const options = contextOptions(model, totalRamGb);
  // A size chosen on a machine that said nothing of its memory stays shown as what starts.
  const listed = options.some((o) => o.tokens === chosen) ? options : [...options, { tokens: chosen, memoryBytes: null }];
  const limited = (options.at(-1)?.tokens ?? 0) < trainedContext(model);

  const choose = (tokens: number) => {
    storeContextChoice(model, tokens);
    setChosen(tokens);
    void LocalLlmRuntime.getState().applyContextChoice(model.id);
  };

  return (
    <label className="ui-field">
      <span className="ui-field__label">{t('local_models.context_size')}</span>
      <select
        className="ui-field__input"
        value={chosen}
        disabled={busy}
        onChange={(event) => choose(Number(event.target.value))}
        data-testid="local-model-context"
      >
        {listed.map((option) => (
          <option key={option.tokens} value={option.tokens}>
            {option.memoryBytes === null
              ? number.format(option.tokens)
              : t('local_models.context_option', { tokens: number.format(option.tokens), size: formatFileSizeBytes(option.memoryBytes) })}
          </option>
        ))}
      </select>
      {limited && <span className="ui-field__hint">{t('local_models.context_limited')}</span>}
      {loaded !== null && (
        <span className="ui-field__hint" data-testid="local-model-context-loaded">
          {t('local_models.context_loaded', { tokens: number.format(loaded) })}
        </span>
      )}
    </label>
  );
}
