import { useTranslation } from 'react-i18next';
import { safeUrl } from './safe-url';

interface Citation {
  title: string;
  url: string;
}

/** The answer's `citations` as they arrive; entries without an address are left out. */
function readCitations(value: unknown): Citation[] {
  if (!Array.isArray(value)) return [];
  const out: Citation[] = [];
  for (const item of value) {
    if (typeof item !== 'object' || item === null) continue;
    const { title, url } = item as { title?: unknown; url?: unknown };
    if (typeof url !== 'string' || url.trim() === '') continue;
    out.push({ title: typeof title === 'string' ? title.trim() : '', url: url.trim() });
  }
  return out;
}

/**
 * The sources an answer cites, numbered from 1. Titles are shown as text; an address that may not
 * be followed is shown as text too, without a link.
 */
export function MessageCitations({ citations }: { citations: unknown }) {
  const { t } = useTranslation();
  const list = readCitations(citations);
  if (list.length === 0) return null;
  return (
    <section className="message-citations" data-testid="message-citations">
      <h4 className="message-citations__title">{t('message_text.sources')}</h4>
      <ol>
        {list.map((c, i) => {
          const address = safeUrl(c.url);
          const label = c.title || c.url;
          return (
            <li key={i}>
              {address === null ? (
                <span>{label}</span>
              ) : (
                <a href={address} target="_blank" rel="noopener noreferrer" title={c.url}>
                  {label}
                </a>
              )}
            </li>
          );
        })}
      </ol>
    </section>
  );
}
