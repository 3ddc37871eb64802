import { useTranslation } from 'react-i18next';
import { Link, Navigate, useLocation } from 'react-router-dom';
import { resolveAddress } from '@/router/route-files';
import { EmptyState } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';

export function NotFoundScreen() {
  const { t } = useTranslation();
  const { pathname, search, hash } = useLocation();
  // Links may name a screen by its file ("/(tabs)", "/chat/index"); send them to its address.
  const address = resolveAddress(pathname);
  if (address !== pathname) return <Navigate replace to={address + search + hash} />;
  return (
    <section className="placeholder" data-testid="not-found-screen">
      <PageHeader title={t('shell.page_not_found')} />
      <EmptyState
        title={t('shell.nothing_at_address', { path: pathname })}
        action={<Link to="/">{t('shell.back_to_start')}</Link>}
      />
    </section>
  );
}
