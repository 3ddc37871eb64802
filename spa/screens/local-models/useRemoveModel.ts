import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from '@/lib/toast';
import { LocalModelsModel } from '@/model/local-ai/local-models';

/** Deletes a model's files; a refusal of the host leaves the model as it was and says so. */
export function useRemoveModel(): (id: string) => Promise<boolean> {
  const { t } = useTranslation();
  return useCallback(
    async (id: string) => {
      try {
        await LocalModelsModel.getState().remove(id);
        return true;
      } catch (error) {
        toast.error(t('local_models.error_remove_failed'), typeof error === 'string' ? error : undefined);
        return false;
      }
    },
    [t],
  );
}
