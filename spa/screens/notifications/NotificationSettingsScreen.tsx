import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { NOTIFICATION_CATEGORIES } from '@/api/notifications';
import { getPresence, updatePresence, type OwnPresence, type PresenceUpdate } from '@/api/presence';
import { toast } from '@/lib/toast';
import { NotificationPreferencesModel, useNotificationPreferences } from '@/model/notifications/notification-preferences';
import { PresenceModel } from '@/model/contacts/presence';
import { Button, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import './notifications.css';
import { PresenceDot } from '@/screens/contacts/PresenceDot';

const STATUSES = ['auto', 'online', 'away', 'dnd', 'invisible'] as const;
const STATUS_EXPIRY = ['off', '30m', '1h', 'today'] as const;
const CUSTOM_EXPIRY = ['off', '30m', '1h', '4h', 'today', 'week'] as const;
const VISIBILITY = ['everyone', 'contacts', 'nobody'] as const;

/** Muting per category, and the user's own presence: status, custom status, who sees "last seen". */
export function NotificationSettingsScreen() {
  const { t } = useTranslation();
  const preferences = useNotificationPreferences((s) => s.preferences);
  const [presence, setPresence] = useState<OwnPresence | null>(null);
  const [statusExpiry, setStatusExpiry] = useState<string>('off');
  const [emoji, setEmoji] = useState('');
  const [text, setText] = useState('');
  const [customExpiry, setCustomExpiry] = useState<string>('off');

  useEffect(() => {
    void NotificationPreferencesModel.fetch();
    getPresence()
      .then((own) => {
        setPresence(own);
        setEmoji(own.custom_emoji ?? '');
        setText(own.custom_text ?? '');
      })
      .catch(() => undefined);
  }, []);

  const muted = (category: string) => preferences.some((p) => p.category === category && p.is_muted);

  /** Shows the change at once; the previous record comes back when the service refuses it. */
  const change = async (update: PresenceUpdate, shown: Partial<OwnPresence>) => {
    if (!presence) return;
    const before = presence;
    setPresence({ ...presence, ...shown });
    try {
      setPresence(await updatePresence(update));
      if (update.status !== undefined) PresenceModel.setOwnStatus(update.status === 'auto' ? null : update.status);
    } catch {
      setPresence(before);
      toast.error(t('notifications.failed'));
    }
  };

  const manual = presence?.manual_status ?? 'auto';
  const saveCustom = (clear: boolean) => {
    const next = clear ? { custom_emoji: '', custom_text: '', expiry: 'off' } : { custom_emoji: emoji.trim(), custom_text: text.trim(), expiry: customExpiry };
    if (clear) {
      setEmoji('');
      setText('');
    }
    void change({ status: manual, ...next }, { custom_emoji: next.custom_emoji || null, custom_text: next.custom_text || null });
  };

  return (
    <section className="notification-settings" data-testid="notification-settings-screen">
      <PageHeader title={t('screens.notification_settings')} />

      <fieldset className="settings-group">
        <legend>{t('notifications.categories_title')}</legend>
        <p className="settings-group__hint">{t('notifications.categories_hint')}</p>
        {NOTIFICATION_CATEGORIES.map((category) => (
          <label key={category} className="settings-toggle">
            <span>{t(`notifications.category.${category}`)}</span>
            <input
              type="checkbox"
              role="switch"
              checked={!muted(category)}
              onChange={(event) => {
                void NotificationPreferencesModel.setMuted(category, !event.target.checked).then((ok) => ok || toast.error(t('notifications.failed')));
              }}
            />
          </label>
        ))}
      </fieldset>

      {!presence ? (
        <Spinner />
      ) : (
        <>
          <fieldset className="settings-group">
            <legend>{t('notifications.presence_title')}</legend>
            <div className="settings-choices" role="radiogroup" aria-label={t('notifications.presence_title')}>
              {STATUSES.map((status) => (
                <label key={status} className="settings-choice">
                  <input
                    type="radio"
                    name="own-status"
                    checked={manual === status}
                    onChange={() => void change({ status, ...(status === 'auto' ? {} : { expiry: statusExpiry }) }, { manual_status: status })}
                  />
                  <PresenceDot status={status === 'auto' ? 'online' : status} labelled />
                  {t(`notifications.status.${status}`)}
                </label>
              ))}
            </div>
            <label className="settings-select">
              <span>{t('notifications.clear_after')}</span>
              <select className="ui-field__input" value={statusExpiry} disabled={manual === 'auto'} onChange={(e) => {
                setStatusExpiry(e.target.value);
                void change({ status: manual, expiry: e.target.value }, {});
              }}>
                {STATUS_EXPIRY.map((x) => (
                  <option key={x} value={x}>{t(`notifications.expiry.${x}`)}</option>
                ))}
              </select>
            </label>
          </fieldset>

          <fieldset className="settings-group">
            <legend>{t('notifications.custom_status')}</legend>
            <div className="settings-custom">
              <input className="ui-field__input settings-custom__emoji" aria-label={t('notifications.custom_emoji')} value={emoji} maxLength={8} onChange={(e) => setEmoji(e.target.value)} />
              <input className="ui-field__input" aria-label={t('notifications.custom_text')} placeholder={t('notifications.custom_text')} value={text} maxLength={100} onChange={(e) => setText(e.target.value)} />
            </div>
            <label className="settings-select">
              <span>{t('notifications.clear_after')}</span>
              <select className="ui-field__input" value={customExpiry} onChange={(e) => setCustomExpiry(e.target.value)}>
                {CUSTOM_EXPIRY.map((x) => (
                  <option key={x} value={x}>{t(`notifications.expiry.${x}`)}</option>
                ))}
              </select>
            </label>
            <div className="settings-buttons">
              <Button size="sm" onClick={() => saveCustom(false)}>{t('notifications.save_status')}</Button>
              <Button size="sm" variant="secondary" onClick={() => saveCustom(true)}>{t('notifications.clear_status')}</Button>
            </div>
          </fieldset>

          <fieldset className="settings-group">
            <legend>{t('notifications.last_seen_title')}</legend>
            <div className="settings-choices" role="radiogroup" aria-label={t('notifications.last_seen_title')}>
              {VISIBILITY.map((v) => (
                <label key={v} className="settings-choice">
                  <input type="radio" name="last-seen" checked={presence.last_seen_visibility === v} onChange={() => void change({ last_seen_visibility: v }, { last_seen_visibility: v })} />
                  {t(`notifications.visibility.${v}`)}
                </label>
              ))}
            </div>
          </fieldset>
        </>
      )}
    </section>
  );
}
