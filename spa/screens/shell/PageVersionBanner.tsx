import { useTranslation } from 'react-i18next';
import { useAppUpdateGuard } from '@/lib/app-update-guard';
import { Button } from '@/ui';

/** "A new version is available." with "Reload", while a newer client waits. */
export function PageVersionBanner() {
  const { t } = useTranslation();
  const available = useAppUpdateGuard();
  if (!available) return null;
  return (
    <div className="version-banner" role="status">
      <span>{t('shell.update_available')}</span>
      <Button size="sm" onClick={() => window.location.reload()}>
        {t('shell.reload')}
      </Button>
    </div>
  );
}
