import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getHostBridge, isDesktopHost } from '@/model/desktop/host';

/** Where the client runs, and the host's version inside the desktop host. */
export function HostStatus() {
  const { t } = useTranslation();
  const [desktop] = useState(isDesktopHost);
  const [version, setVersion] = useState<string>();

  useEffect(() => {
    const bridge = getHostBridge();
    if (!bridge) return;
    let current = true;
    // Promise.resolve().then also catches a bridge that throws instead of rejecting.
    Promise.resolve()
      .then(() => bridge.app.getVersion())
      .then(
        (v) => {
          if (current) setVersion(v);
        },
        // The version line is informative only; without it the page stays usable.
        () => undefined,
      );
    return () => {
      current = false;
    };
  }, []);

  return (
    <div className="host-status">
      <p className="host-status__host" data-testid="host-status" data-host={desktop ? 'desktop' : 'browser'}>
        {desktop ? t('debug_logs.running_in_host') : t('debug_logs.running_in_browser')}
      </p>
      {version !== undefined && (
        <p className="host-status__version">
          {t('debug_logs.version')} <span data-testid="host-version">{version}</span>
        </p>
      )}
    </div>
  );
}
