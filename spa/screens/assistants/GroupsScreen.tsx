import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useNavigate } from 'react-router-dom';
import type { AssistantGroup } from '@/api/assistants';
import { sameId } from '@/api/chat-records';
import { AssistantFoldersModel, DEFAULT_GROUP_COLOR, useAssistantFolders } from '@/model/assistants/assistant-folders';
import { UserAssistantsModel, useUserAssistants } from '@/model/assistants/assistants';
import { buttonClass, EmptyState, Icon, IconButton, ListRow, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { Menu } from '@/ui/Menu';
import { DeleteGroupDialog } from './DeleteGroupDialog';
import { groupFormPath, groupPath } from './navigation';
import './assistants.css';

const UpIcon = () => (
  <Icon size={18}>
    <path d="M6 15l6-6 6 6" />
  </Icon>
);
const DownIcon = () => (
  <Icon size={18}>
    <path d="M6 9l6 6 6-6" />
  </Icon>
);

/** The assistant groups in their order, with moving, editing and deleting. */
export function GroupsScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { folders, loaded, reorderInFlight, deleteInFlightIds } = useAssistantFolders((s) => s);
  const assistants = useUserAssistants((s) => s.assistants);
  const [deleting, setDeleting] = useState<AssistantGroup | null>(null);

  useEffect(() => {
    void AssistantFoldersModel.ensureLoaded();
    void UserAssistantsModel.ensureUserAssistants().catch(() => undefined);
  }, []);

  const move = (index: number, by: -1 | 1) => {
    const ids = folders.map((g) => g.id);
    const [moved] = ids.splice(index, 1);
    ids.splice(index + by, 0, moved!);
    void AssistantFoldersModel.reorderFolders(ids);
  };

  const newGroup = (
    <Link className={buttonClass({ size: 'sm' })} to={groupFormPath()} data-testid="new-group">
      {t('assistants.new_group')}
    </Link>
  );

  return (
    <section className="as-screen" data-testid="groups-screen">
      <PageHeader title={t('screens.assistant_groups')} actions={newGroup} />
      <div className="as-screen__body">
        {!loaded ? (
          <Spinner size="lg" label={t('common.loading')} className="as-spinner" />
        ) : folders.length === 0 ? (
          <EmptyState title={t('assistants.groups_empty_title')} text={t('assistants.groups_empty_text')} action={newGroup} />
        ) : (
          <div className="as-list">
            {folders.map((group, index) => {
              const count = (assistants ?? []).filter((a) => sameId(a.folder_id, group.id)).length;
              const busy = deleteInFlightIds.includes(String(group.id));
              return (
                <ListRow
                  key={String(group.id)}
                  testId={`group-row-${group.id}`}
                  to={groupPath(group.id)}
                  title={group.name}
                  subtitle={t('assistants.group_count', { count })}
                  leading={<span className="as-dot as-dot--large" style={{ background: group.color || DEFAULT_GROUP_COLOR }} />}
                  trailing={
                    busy ? (
                      <Spinner size="sm" />
                    ) : (
                      <>
                        <IconButton size="sm" label={t('assistants.group_move_up')} icon={<UpIcon />} disabled={index === 0 || reorderInFlight} onClick={() => move(index, -1)} />
                        <IconButton
                          size="sm"
                          label={t('assistants.group_move_down')}
                          icon={<DownIcon />}
                          disabled={index === folders.length - 1 || reorderInFlight}
                          onClick={() => move(index, 1)}
                        />
                        <Menu
                          label={t('common.more')}
                          items={[
                            { label: t('assistants.edit'), onSelect: () => navigate(groupFormPath({ id: group.id })) },
                            { label: t('common.delete'), onSelect: () => setDeleting(group), danger: true },
                          ]}
                        />
                      </>
                    )
                  }
                />
              );
            })}
          </div>
        )}
      </div>
      {deleting && <DeleteGroupDialog group={deleting} onClose={() => setDeleting(null)} />}
    </section>
  );
}
