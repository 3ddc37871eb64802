import { useTranslation } from 'react-i18next';
import type { AssistantGroup } from '@/api/assistants';
import { AssistantFoldersModel } from '@/model/assistants/assistant-folders';
import { ConfirmDialog } from '@/ui';

/** Asks before deleting a group; its assistants stay, without a group. */
export function DeleteGroupDialog({ group, onClose, onDeleted }: { group: AssistantGroup; onClose: () => void; onDeleted?: () => void }) {
  const { t } = useTranslation();
  return (
    <ConfirmDialog
      testId="group-delete-confirm"
      title={t('assistants.group_delete_title')}
      text={t('assistants.group_delete_text', { name: group.name })}
      confirmLabel={t('common.delete')}
      destructive
      onCancel={onClose}
      onConfirm={() => {
        onClose();
        void AssistantFoldersModel.deleteFolder(group.id).then((ok) => ok && onDeleted?.());
      }}
    />
  );
}
