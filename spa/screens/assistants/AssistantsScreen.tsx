import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useNavigate } from 'react-router-dom';
import { WEB_FOLDER_PREVIEW_LIMIT } from '@/lib/web-shell-panels';
import { AssistantFoldersModel, useAssistantFolders } from '@/model/assistants/assistant-folders';
import { UserAssistantsModel, useUserAssistants } from '@/model/assistants/assistants';
import { buttonClass, EmptyState, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { Menu } from '@/ui/Menu';
import { AssistantRow } from './AssistantRow';
import { GroupCard } from './GroupCard';
import { assistantFormPath, groupFormPath, GROUPS_PATH, marketplacePath } from './navigation';
import { QuickChatButton, QuickChatSettingsDialog } from './QuickChat';
import { SearchField } from './SearchField';
import { assistantSections } from './sections';
import { useNetworks } from './use-networks';
import './assistants.css';

/** The user's assistants: groups first (each with a preview), then the assistants in no group. */
export function AssistantsScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const assistants = useUserAssistants((s) => s.assistants);
  const groups = useAssistantFolders((s) => s.folders);
  const { networks } = useNetworks();
  const [search, setSearch] = useState('');
  const [settingsOpen, setSettingsOpen] = useState(false);

  useEffect(() => {
    void UserAssistantsModel.ensureUserAssistants().catch(() => undefined);
    void AssistantFoldersModel.ensureLoaded();
  }, []);

  const sections = useMemo(() => assistantSections(assistants ?? [], groups, search), [assistants, groups, search]);
  const searching = search.trim() !== '';
  const previewed = searching ? sections.groups : sections.groups.slice(0, WEB_FOLDER_PREVIEW_LIMIT);

  let body;
  if (assistants === null) body = <Spinner size="lg" label={t('common.loading')} className="as-spinner" />;
  else if (assistants.length === 0)
    body = (
      <EmptyState
        title={t('assistants.empty_title')}
        text={t('assistants.empty_text')}
        action={
          <Link className={buttonClass()} to={assistantFormPath()}>
            {t('assistants.new_assistant')}
          </Link>
        }
      />
    );
  else if (searching && sections.groups.length === 0 && sections.ungrouped.length === 0)
    body = <p className="as-note">{t('assistants.no_results', { search: search.trim() })}</p>;
  else
    body = (
      <>
        {previewed.length > 0 && (
          <section className="as-section" data-testid="groups-section">
            <div className="as-section__head">
              <h2 className="as-section__title">{t('assistants.groups_section')}</h2>
              {!searching && (
                <Link className={buttonClass({ variant: 'ghost', size: 'sm' })} to={GROUPS_PATH}>
                  {t('assistants.all_groups')}
                </Link>
              )}
            </div>
            <div className="as-group-grid">
              {previewed.map((section) => (
                <GroupCard key={String(section.group.id)} group={section.group} assistants={section.assistants} />
              ))}
            </div>
          </section>
        )}
        {(!searching || sections.ungrouped.length > 0) && (
          <section className="as-section" data-testid="ungrouped-section">
            <h2 className="as-section__title">{t('assistants.assistants_section')}</h2>
            {sections.ungrouped.length === 0 ? (
              <p className="as-note">{t('assistants.all_in_groups')}</p>
            ) : (
              <div className="as-list">
                {sections.ungrouped.map((assistant) => (
                  <AssistantRow key={String(assistant.id)} assistant={assistant} networks={networks} />
                ))}
              </div>
            )}
          </section>
        )}
      </>
    );

  return (
    <section className="as-screen" data-testid="assistants-screen">
      <PageHeader
        title={t('screens.assistants')}
        actions={
          <>
            <QuickChatButton />
            <Link className={buttonClass({ variant: 'secondary', size: 'sm' })} to={marketplacePath()} data-testid="open-marketplace">
              {t('assistants.marketplace')}
            </Link>
            <Link className={buttonClass({ variant: 'secondary', size: 'sm' })} to={assistantFormPath()} data-testid="new-assistant">
              {t('assistants.new_assistant')}
            </Link>
            <Menu
              label={t('common.more')}
              items={[
                { label: t('assistants.new_group'), onSelect: () => navigate(groupFormPath()), testId: 'new-group' },
                { label: t('assistants.quick_chat_model'), onSelect: () => setSettingsOpen(true), testId: 'quick-chat-model' },
              ]}
            />
          </>
        }
      />
      <SearchField value={search} onChange={setSearch} label={t('assistants.search_placeholder')} />
      <div className="as-screen__body">{body}</div>
      {settingsOpen && <QuickChatSettingsDialog onClose={() => setSettingsOpen(false)} />}
    </section>
  );
}
