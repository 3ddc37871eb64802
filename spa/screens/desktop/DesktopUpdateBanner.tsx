import { useTranslation } from 'react-i18next';
import type { StoreApi } from 'zustand/vanilla';
import { installPendingDesktopUpdate } from '@/model/desktop-update/flow';
import { DesktopUpdateModel, useDesktopUpdate, type DesktopUpdateState } from '@/model/desktop-update/store';
import { Button } from '@/ui';
import './desktop.css';

interface DesktopUpdateBannerProps {
  model?: StoreApi<DesktopUpdateState>;
  onUpdate?: () => Promise<void>;
}

/** Offers a postponed (or failed) desktop update again, near the bottom edge. */
export function DesktopUpdateBanner({ model = DesktopUpdateModel, onUpdate = installPendingDesktopUpdate }: DesktopUpdateBannerProps) {
  const { t } = useTranslation();
  const visible = useDesktopUpdate((s) => s.bannerVisible, model);
  const version = useDesktopUpdate((s) => s.bannerVersion, model);
  if (!visible) return null;
  return (
    <div className="update-banner" role="status" data-testid="update-banner">
      <span>{version === '' ? t('update.banner_text_unknown') : t('update.banner_text', { version })}</span>
      <Button size="sm" testId="update-banner-install" onClick={() => void onUpdate()}>
        {t('update.banner_update')}
      </Button>
    </div>
  );
}
