import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';
import { getMarketplaceCategories, type MarketplaceAgent, type MarketplaceQuery } from '@/api/assistants';
import { Button, EmptyState, Sheet, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { SearchField } from './SearchField';
import { SelectField } from './SelectField';
import { UseAgentDialog } from './UseAgentDialog';
import { MARKETPLACE_SEARCH_DELAY_MS, useDebounced, useMarketplaceAgents } from './use-marketplace';
import './assistants.css';

type Sort = NonNullable<MarketplaceQuery['sort']>;
const SORTS: ReadonlyArray<{ value: Sort; label: 'assistants.sort_popular' | 'assistants.sort_newest' | 'assistants.sort_name' }> = [
  { value: 'popular', label: 'assistants.sort_popular' },
  { value: 'newest', label: 'assistants.sort_newest' },
  { value: 'name', label: 'assistants.sort_name' },
];

/** Ready-made assistant templates to browse and add; "?folder_id=" offers to add them to that group. */
export function MarketplaceScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const folderId = params.get('folder_id');
  const [category, setCategory] = useState('');
  const [sort, setSort] = useState<Sort>('popular');
  const [typed, setTyped] = useState('');
  const search = useDebounced(typed, MARKETPLACE_SEARCH_DELAY_MS);
  const [categories, setCategories] = useState<string[]>([]);
  const [open, setOpen] = useState<MarketplaceAgent | null>(null);
  const [using, setUsing] = useState<MarketplaceAgent | null>(null);
  const { agents, failed } = useMarketplaceAgents({ category: category || undefined, search: search.trim() || undefined, sort });

  useEffect(() => {
    let live = true;
    getMarketplaceCategories().then(
      (list) => live && setCategories(list.map((c) => c.name).filter((n) => typeof n === 'string' && n !== '')),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <section className="as-screen as-screen--page" data-testid="marketplace-screen">
      <PageHeader title={t('screens.marketplace')} />
      <div className="as-toolbar">
        <SearchField value={typed} onChange={setTyped} label={t('assistants.marketplace_search')} />
        <SelectField
          label={t('assistants.marketplace_category')}
          value={category}
          options={[{ value: '', label: t('assistants.all_categories') }, ...categories.map((c) => ({ value: c, label: c }))]}
          onChange={setCategory}
          testId="marketplace-category"
        />
        <SelectField
          label={t('assistants.marketplace_sort')}
          value={sort}
          options={SORTS.map((s) => ({ value: s.value, label: t(s.label) }))}
          onChange={(value) => setSort(value as Sort)}
          testId="marketplace-sort"
        />
      </div>
      <div className="as-screen__body">
        {failed ? (
          <p className="as-note as-note--error" role="alert">
            {t('assistants.marketplace_failed')}
          </p>
        ) : agents === null ? (
          <Spinner size="lg" label={t('common.loading')} className="as-spinner" />
        ) : agents.length === 0 ? (
          <EmptyState title={t('assistants.marketplace_empty')} />
        ) : (
          <div className="as-agent-grid" data-testid="marketplace-agents">
            {agents.map((agent) => (
              <button key={String(agent.id)} type="button" className="as-agent" onClick={() => setOpen(agent)} data-testid={`agent-${agent.id}`}>
                <span className="as-agent__icon" aria-hidden="true">
                  {agent.icon}
                </span>
                <span className="as-agent__text">
                  <span className="as-agent__name">{agent.name}</span>
                  {agent.category && <span className="as-badge">{agent.category}</span>}
                  <span className="as-agent__short">{agent.short_description}</span>
                  {typeof agent.downloads_count === 'number' && (
                    <span className="as-agent__uses">{t('assistants.uses_count', { count: agent.downloads_count })}</span>
                  )}
                </span>
              </button>
            ))}
          </div>
        )}
      </div>
      {open && (
        <Sheet title={`${open.icon ?? ''} ${open.name}`.trim()} {...(open.category ? { subtitle: open.category } : {})} onClose={() => setOpen(null)} testId="agent-sheet">
          {open.description && <p className="as-agent__description">{open.description}</p>}
          {open.prompt && (
            <div>
              <h3 className="as-sheet__label">{t('assistants.system_prompt')}</h3>
              <p className="as-prompt">{open.prompt}</p>
            </div>
          )}
          {(open.provider_compatibility?.length ?? 0) > 0 && (
            <div>
              <h3 className="as-sheet__label">{t('assistants.compatible_with')}</h3>
              <p className="as-agent__short">{open.provider_compatibility!.join(', ')}</p>
            </div>
          )}
          <Button onClick={() => setUsing(open)} testId="use-agent">
            {t('assistants.use_agent')}
          </Button>
        </Sheet>
      )}
      {using && (
        <UseAgentDialog
          agent={using}
          folderId={folderId}
          onClose={() => setUsing(null)}
          onAdded={() => {
            setUsing(null);
            setOpen(null);
          }}
        />
      )}
    </section>
  );
}
