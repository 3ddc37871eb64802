import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';
import type { NeuralNetwork } from '@/api/assistants';
import { idText, sameId, type AssistantRecord } from '@/api/chat-records';
import { resolveAssistantProfileImageUrl } from '@/lib/media-urls';
import { formModelsOf } from '@/model/assistants/assistant-form';
import { AssistantFoldersModel, useAssistantFolders } from '@/model/assistants/assistant-folders';
import { stashAssistantForEdit, UserAssistantsModel, useUserAssistants } from '@/model/assistants/assistants';
import { Avatar, ConfirmDialog, ListRow, Sheet, Spinner } from '@/ui';
import { Menu } from '@/ui/Menu';
import { assistantFormPath, groupFormPath } from './navigation';

/** The model an assistant runs on, by its catalogue name when the catalogue is at hand. */
export function modelLabel(assistant: AssistantRecord, networks: readonly NeuralNetwork[] | null): string | null {
  const settings = assistant.settings ?? {};
  const id = (typeof settings.local_model_id === 'string' && settings.local_model_id) || settings.model;
  if (typeof id !== 'string' || id === '') return null;
  const network = networks?.find((n) => sameId(n.id, assistant.neural_network_id));
  return (network && formModelsOf(network).find((m) => m.model === id)?.name) || id;
}

function isDeleted(assistant: AssistantRecord): boolean {
  return Boolean(assistant.deleted_at) || assistant.status?.sys_name === 'deleted';
}

/** One assistant: picture, name, badges, model, and its actions (edit, duplicate, group, delete). */
export function AssistantRow({ assistant, networks }: { assistant: AssistantRecord; networks: readonly NeuralNetwork[] | null }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const id = idText(assistant.id) ?? '';
  const busy = useUserAssistants((s) => s.updatingIds.includes(id) || s.deletingIds.includes(id));
  const [asking, setAsking] = useState<'delete' | 'group' | null>(null);
  const name = assistant.name ?? '';
  const model = modelLabel(assistant, networks);
  const fileTypes = Array.isArray(assistant.settings?.allowed_file_types) ? assistant.settings.allowed_file_types.length : 0;
  const inactive = assistant.is_model_active === false;

  const edit = () => {
    stashAssistantForEdit(assistant);
    navigate(assistantFormPath({ id }));
  };

  const subtitle = (
    <>
      <span>{model ?? t('assistants.no_model')}</span>
      {fileTypes > 0 && <span> · {t('assistants.types_count', { count: fileTypes })}</span>}
    </>
  );
  const title = (
    <>
      <span className="as-row__name">{name}</span>
      {isDeleted(assistant) && <span className="as-badge as-badge--muted">{t('assistants.badge_deleted')}</span>}
      {inactive && (
        <span className="as-badge as-badge--warning" title={t('assistants.model_inactive_text')}>
          {t('assistants.badge_model_inactive')}
        </span>
      )}
    </>
  );

  return (
    <>
      <ListRow
        testId={`assistant-row-${id}`}
        title={title}
        subtitle={subtitle}
        leading={<Avatar name={name || '?'} src={resolveAssistantProfileImageUrl(assistant.profile_image ?? null)} />}
        {...(busy ? {} : { onClick: edit })}
        trailing={
          busy ? (
            <Spinner size="sm" label={t('assistants.busy')} />
          ) : (
            <Menu
              label={t('common.more')}
              testId={`assistant-menu-${id}`}
              items={[
                { label: t('assistants.edit'), onSelect: edit, testId: 'assistant-edit' },
                { label: t('assistants.duplicate'), onSelect: () => void UserAssistantsModel.duplicateAssistantOnServer(assistant), testId: 'assistant-duplicate' },
                { label: t('assistants.move_to_group'), onSelect: () => setAsking('group'), testId: 'assistant-move' },
                assistant.folder_id != null && {
                  label: t('assistants.remove_from_group'),
                  onSelect: () => void AssistantFoldersModel.detachAssistant(assistant.folder_id!, assistant.id),
                  testId: 'assistant-detach',
                },
                { label: t('common.delete'), onSelect: () => setAsking('delete'), danger: true, testId: 'assistant-delete' },
              ]}
            />
          )
        }
      />
      {asking === 'delete' && (
        <ConfirmDialog
          testId="assistant-delete-confirm"
          title={t('assistants.delete_title')}
          text={t('assistants.delete_text', { name })}
          confirmLabel={t('common.delete')}
          destructive
          onCancel={() => setAsking(null)}
          onConfirm={() => {
            setAsking(null);
            void UserAssistantsModel.deleteAssistantOnServer(assistant.id);
          }}
        />
      )}
      {asking === 'group' && <MoveToGroupSheet assistant={assistant} onClose={() => setAsking(null)} />}
    </>
  );
}

function MoveToGroupSheet({ assistant, onClose }: { assistant: AssistantRecord; onClose: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const groups = useAssistantFolders((s) => s.folders);
  const move = (groupId: string) => {
    onClose();
    void AssistantFoldersModel.attachAssistant(groupId, assistant.id);
  };
  return (
    <Sheet title={t('assistants.move_to_group')} subtitle={assistant.name ?? ''} onClose={onClose} testId="move-to-group">
      {groups.map((group) => (
        <ListRow
          key={String(group.id)}
          testId={`move-to-${group.id}`}
          title={group.name}
          leading={<span className="as-dot" style={{ background: group.color ?? undefined }} />}
          selected={sameId(group.id, assistant.folder_id)}
          onClick={() => move(String(group.id))}
        />
      ))}
      <ListRow title={t('assistants.new_group')} leading={<span className="as-dot as-dot--new">+</span>} onClick={() => void navigate(groupFormPath({ assistantId: assistant.id }))} />
    </Sheet>
  );
}
