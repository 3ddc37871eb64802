import { useTranslation } from 'react-i18next';
import { Avatar } from '@/ui';
import type { MentionCandidate } from '@/model/chat/mentions';

/** The handle with the part that matches the search emphasised. */
function Handle({ handle, search }: { handle: string; search: string }) {
  const at = search === '' ? -1 : handle.toLowerCase().indexOf(search.toLowerCase());
  if (at < 0) return <>@{handle}</>;
  return (
    <>
      @{handle.slice(0, at)}
      <mark>{handle.slice(at, at + search.length)}</mark>
      {handle.slice(at + search.length)}
    </>
  );
}

export interface MentionPickerListProps {
  candidates: MentionCandidate[];
  highlighted: number;
  search: string;
  listId: string;
  onHover(index: number): void;
  onPick(candidate: MentionCandidate): void;
}

/** The list of "@" suggestions above the message field. */
export function MentionPickerList({ candidates, highlighted, search, listId, onHover, onPick }: MentionPickerListProps) {
  const { t } = useTranslation();
  return (
    <ul className="composer-mentions" id={listId} role="listbox" aria-label={t('send.mention_list')} data-testid="mention-picker">
      {candidates.map((c, i) => (
        <li
          key={`${c.kind}:${c.id}`}
          id={`${listId}-${i}`}
          role="option"
          aria-selected={i === highlighted}
          className="composer-mentions__row"
          data-handle={c.handle}
          onMouseEnter={() => onHover(i)}
          // Picking must not take the focus from the field.
          onMouseDown={(e) => {
            e.preventDefault();
            onPick(c);
          }}
        >
          <Avatar name={c.name || c.handle} src={c.image} size={28} />
          <span className="composer-mentions__handle">
            <Handle handle={c.handle} search={search} />
          </span>
          <span className="composer-mentions__kind">{t(c.kind === 'assistant' ? 'send.mention_assistant' : 'send.mention_member')}</span>
        </li>
      ))}
    </ul>
  );
}
