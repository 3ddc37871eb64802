import { useTranslation } from 'react-i18next';
import './presence.css';

const KNOWN = ['online', 'away', 'dnd', 'invisible', 'offline'] as const;

/** A coloured dot for a presence status; unknown statuses show as offline. */
export function PresenceDot({ status, labelled = false }: { status: string; labelled?: boolean }) {
  const { t } = useTranslation();
  const known = (KNOWN as readonly string[]).includes(status) ? (status as (typeof KNOWN)[number]) : 'offline';
  const label = t(`contacts.presence.${known}`);
  return <span className={`presence-dot presence-dot--${known}`} role="img" aria-label={label} title={labelled ? undefined : label} />;
}
