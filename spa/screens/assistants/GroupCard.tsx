import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';
import type { AssistantGroup } from '@/api/assistants';
import type { AssistantRecord } from '@/api/chat-records';
import { resolveAssistantProfileImageUrl } from '@/lib/media-urls';
import { DEFAULT_GROUP_COLOR } from '@/model/assistants/assistant-folders';
import { Avatar } from '@/ui';
import { groupPath } from './navigation';

const PREVIEW = 3;

/** A group on the assistants screen: its colour, name, count and the first few of its assistants. */
export function GroupCard({ group, assistants }: { group: AssistantGroup; assistants: readonly AssistantRecord[] }) {
  const { t } = useTranslation();
  return (
    <Link className="as-group-card" to={groupPath(group.id)} data-testid={`group-card-${group.id}`}>
      <span className="as-group-card__head">
        <span className="as-dot" style={{ background: group.color || DEFAULT_GROUP_COLOR }} />
        <span className="as-group-card__name">{group.name}</span>
        <span className="as-group-card__count">{t('assistants.group_count', { count: assistants.length })}</span>
      </span>
      <span className="as-group-card__preview">
        {assistants.slice(0, PREVIEW).map((a) => (
          <span key={String(a.id)} className="as-group-card__member">
            <Avatar name={a.name || '?'} src={resolveAssistantProfileImageUrl(a.profile_image ?? null)} size={24} />
            <span className="as-group-card__member-name">{a.name}</span>
          </span>
        ))}
        {assistants.length === 0 && <span className="as-note">{t('assistants.group_empty')}</span>}
      </span>
    </Link>
  );
}
