import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { sameId } from '@/api/chat-records';
import { resolveAssistantProfileImageUrl } from '@/lib/media-urls';
import { AssistantFoldersModel, DEFAULT_GROUP_COLOR, useAssistantFolders } from '@/model/assistants/assistant-folders';
import { UserAssistantsModel, useUserAssistants } from '@/model/assistants/assistants';
import { Avatar, buttonClass, EmptyState, ListRow, Sheet, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { Menu } from '@/ui/Menu';
import { AssistantRow } from './AssistantRow';
import { DeleteGroupDialog } from './DeleteGroupDialog';
import { assistantFormPath, groupFormPath, GROUPS_PATH, marketplacePath, useGoBack } from './navigation';
import { useNetworks } from './use-networks';
import './assistants.css';

/** One assistant group: its assistants, and adding to it from the user's others, the form or the marketplace. */
export function GroupScreen() {
  const { t } = useTranslation();
  const { id = '' } = useParams();
  const navigate = useNavigate();
  const goBack = useGoBack(GROUPS_PATH);
  const loaded = useAssistantFolders((s) => s.loaded);
  const group = useAssistantFolders((s) => s.folders.find((g) => sameId(g.id, id)) ?? null);
  const assistants = useUserAssistants((s) => s.assistants);
  const { networks } = useNetworks();
  const [asking, setAsking] = useState<'add' | 'delete' | null>(null);

  useEffect(() => {
    void AssistantFoldersModel.ensureLoaded();
    void UserAssistantsModel.ensureUserAssistants().catch(() => undefined);
  }, []);

  if (!loaded || assistants === null) {
    return (
      <section className="as-screen">
        <PageHeader title={t('screens.assistant_folder')} />
        <Spinner size="lg" label={t('common.loading')} className="as-spinner" />
      </section>
    );
  }
  if (!group) {
    return (
      <section className="as-screen" data-testid="group-screen">
        <PageHeader title={t('screens.assistant_folder')} />
        <EmptyState title={t('assistants.group_not_found')} />
      </section>
    );
  }

  const members = assistants.filter((a) => sameId(a.folder_id, group.id));
  return (
    <section className="as-screen" data-testid="group-screen">
      <PageHeader
        title={group.name}
        leading={<span className="as-dot as-dot--large" style={{ background: group.color || DEFAULT_GROUP_COLOR }} />}
        actions={
          <>
            <Link className={buttonClass({ variant: 'secondary', size: 'sm' })} to={marketplacePath(group.id)}>
              {t('assistants.marketplace')}
            </Link>
            <Link className={buttonClass({ size: 'sm' })} to={assistantFormPath({ folderId: group.id })} data-testid="group-new-assistant">
              {t('assistants.new_assistant')}
            </Link>
            <Menu
              label={t('common.more')}
              testId="group-menu"
              items={[
                { label: t('assistants.group_add_assistants'), onSelect: () => setAsking('add'), testId: 'group-add' },
                { label: t('assistants.edit'), onSelect: () => navigate(groupFormPath({ id: group.id })), testId: 'group-edit' },
                { label: t('common.delete'), onSelect: () => setAsking('delete'), danger: true, testId: 'group-delete' },
              ]}
            />
          </>
        }
      />
      <div className="as-screen__body">
        {members.length === 0 ? (
          <p className="as-note">{t('assistants.group_empty')}</p>
        ) : (
          <div className="as-list">
            {members.map((assistant) => (
              <AssistantRow key={String(assistant.id)} assistant={assistant} networks={networks} />
            ))}
          </div>
        )}
      </div>
      {asking === 'delete' && <DeleteGroupDialog group={group} onClose={() => setAsking(null)} onDeleted={goBack} />}
      {asking === 'add' && (
        <Sheet title={t('assistants.group_add_assistants')} subtitle={group.name} onClose={() => setAsking(null)} testId="group-add-sheet">
          {assistants
            .filter((a) => !sameId(a.folder_id, group.id))
            .map((a) => (
              <ListRow
                key={String(a.id)}
                title={a.name}
                leading={<Avatar name={a.name || '?'} src={resolveAssistantProfileImageUrl(a.profile_image ?? null)} size={32} />}
                onClick={() => void AssistantFoldersModel.attachAssistant(group.id, a.id)}
              />
            ))}
          {assistants.every((a) => sameId(a.folder_id, group.id)) && <p className="as-note">{t('assistants.group_add_none')}</p>}
        </Sheet>
      )}
    </section>
  );
}
