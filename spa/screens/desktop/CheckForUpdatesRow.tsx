import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isDesktopHost } from '@/model/desktop/host';
import { checkForDesktopUpdate } from '@/model/desktop-update/flow';
import './desktop.css';

/** The profile menu's "Check for updates"; the desktop program only, a browser has nothing to update. */
export function CheckForUpdatesRow() {
  const { t } = useTranslation();
  const [desktop] = useState(isDesktopHost);
  if (!desktop) return null;
  return (
    <button
      type="button"
      className="profile-row"
      data-testid="profile-check-updates"
      onClick={() => void checkForDesktopUpdate()}
    >
      <span className="profile-row__title">{t('update.check_for_updates')}</span>
      <span className="profile-row__subtitle">{t('update.check_for_updates_subtitle')}</span>
    </button>
  );
}
