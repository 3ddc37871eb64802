import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useNavigate } from 'react-router-dom';
import type { NotificationRecord } from '@/api/notifications';
import { notificationText } from '@/model/notifications/notification-text';
import { resolveNotificationTarget, targetAddress } from '@/model/notifications/notification-target';
import { toast } from '@/lib/toast';
import { groupedNotifications, isGrouped, type GroupedNotification } from '@/model/notifications/notification-grouping';
import { NotificationsModel, useNotifications } from '@/model/notifications/notifications';
import { Button, EmptyState, Spinner } from '@/ui';
import { answerableInvite, type InviteAnswer } from './notification-actions';
import './notifications.css';

function when(iso: string, language: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleString(language, { dateStyle: 'medium', timeStyle: 'short' });
}

/** Every notification, newest first, with runs of one chat's messages grouped; kept live by the stream. */
export function NotificationsScreen() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const list = useNotifications((s) => s.notifications);
  const loading = useNotifications((s) => s.loading);
  const unread = useNotifications((s) => s.unreadCount);
  const entries = useMemo(() => groupedNotifications(list), [list]);
  const [open, setOpen] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);

  useEffect(() => {
    void NotificationsModel.fetchNotifications();
  }, []);

  const press = (n: NotificationRecord) => {
    void NotificationsModel.markRead(n.id);
    const target = resolveNotificationTarget(n.type, n.data);
    if (target) navigate(targetAddress(target));
  };

  const answer = async (n: NotificationRecord, how: InviteAnswer) => {
    const invite = answerableInvite(n);
    if (!invite) return;
    setBusy(String(n.id));
    try {
      await (how === 'accept' ? invite.accept(invite.target) : invite.decline(invite.target));
      void NotificationsModel.markRead(n.id);
      toast.success(t(how === 'accept' ? 'notifications.invite_accepted' : 'notifications.invite_declined'));
    } catch {
      void NotificationsModel.fetchNotifications();
    } finally {
      setBusy(null);
    }
  };

  const row = (n: NotificationRecord) => {
    const invite = answerableInvite(n);
    return (
      <li key={n.id} className={`notification${n.is_read ? '' : ' notification--unread'}`} data-testid="notification-row">
        <button type="button" className="notification__main" onClick={() => press(n)}>
          <span className="notification__dot" aria-label={n.is_read ? undefined : t('notifications.unread')} />
          <span className="notification__text">{notificationText(n, t)}</span>
          <time className="notification__time" dateTime={n.created_at}>
            {when(n.created_at, i18n.language)}
          </time>
        </button>
        {invite && (
          <span className="notification__actions">
            <Button size="sm" disabled={busy === String(n.id)} onClick={() => void answer(n, 'accept')}>
              {t('notifications.accept')}
            </Button>
            <Button size="sm" variant="secondary" disabled={busy === String(n.id)} onClick={() => void answer(n, 'decline')}>
              {t('notifications.decline')}
            </Button>
          </span>
        )}
      </li>
    );
  };

  const group = (g: GroupedNotification) => {
    const expanded = open === g.id;
    return (
      <li key={g.id} className={`notification notification--group${g.is_read ? '' : ' notification--unread'}`} data-testid="notification-group">
        <button type="button" className="notification__main" onClick={() => press(g.notifications[0]!)}>
          <span className="notification__dot" aria-label={g.is_read ? undefined : t('notifications.unread')} />
          <span className="notification__text">{t('notifications.group', { count: g.count, name: g.chat_name })}</span>
          <time className="notification__time" dateTime={g.created_at}>
            {when(g.created_at, i18n.language)}
          </time>
        </button>
        <span className="notification__actions">
          <Button size="sm" variant="ghost" aria-expanded={expanded} onClick={() => setOpen(expanded ? null : g.id)}>
            {t(expanded ? 'notifications.show_less' : 'notifications.show_all')}
          </Button>
        </span>
        {expanded && <ul className="notifications__members">{g.notifications.map(row)}</ul>}
      </li>
    );
  };

  return (
    <section className="notifications" data-testid="notifications-screen">
      <header className="notifications__header">
        <h1>{t('screens.notifications')}</h1>
        <div className="notifications__tools">
          <Button size="sm" variant="secondary" disabled={unread === 0} onClick={() => void NotificationsModel.markAllRead()}>
            {t('notifications.mark_all_read')}
          </Button>
          <Link className="notifications__settings" to="/notifications/settings">
            {t('notifications.settings')}
          </Link>
        </div>
      </header>
      {loading && list.length === 0 ? (
        <Spinner />
      ) : entries.length === 0 ? (
        <EmptyState title={t('notifications.empty_title')} text={t('notifications.empty_text')} />
      ) : (
        <ul className="notifications__list">{entries.map((e) => (isGrouped(e) ? group(e) : row(e)))}</ul>
      )}
    </section>
  );
}
