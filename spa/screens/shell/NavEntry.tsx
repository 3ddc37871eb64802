import { useTranslation } from 'react-i18next';
import { NavLink } from 'react-router-dom';
import { useNotifications } from '@/model/notifications/notifications';
import type { NavItem } from './navigation';

/** "99+" past 99, as on the tray icon. */
export function countText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

/** The unread notifications, as a small count; nothing when there are none. */
export function UnreadCount({ label }: { label?: string }) {
  const { t } = useTranslation();
  const count = useNotifications((s) => s.unreadCount);
  if (count <= 0) return null;
  return (
    <span className="nav-count" data-testid="nav-unread-count" aria-label={label ?? t('shell.unread_count', { count })}>
      {countText(count)}
    </span>
  );
}

/** One place of the main navigation: its icon, its label, and its count where it has one. */
export function NavEntry({ item, className }: { item: NavItem; className: string }) {
  const { t } = useTranslation();
  const Glyph = item.icon;
  const label = t(item.title);
  return (
    <NavLink to={item.to} className={className} title={label}>
      <span className="nav-entry__icon">
        <Glyph size={20} />
        {item.counts === 'unread-notifications' && <UnreadCount />}
      </span>
      <span className="nav-entry__label">{label}</span>
    </NavLink>
  );
}
