import { useTranslation } from 'react-i18next';
import { useWayBack } from '@/router/use-way-back';
import { Button, EmptyState } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import type { ScreenTitleKey } from './shell/navigation';

/** A screen that is not built yet: its title, the way back, and a notice saying so. */
export function PlaceholderScreen({ title }: { title: ScreenTitleKey | 'system.modal' }) {
  const { t } = useTranslation();
  const { goBack, topLevel } = useWayBack();
  // Said twice on purpose: a newcomer who lands here reads the notice, not the header's arrow.
  const back = !topLevel && goBack && (
    <Button variant="secondary" onClick={goBack}>
      {t('common.back')}
    </Button>
  );
  return (
    <section className="placeholder" data-testid="placeholder-screen">
      <PageHeader title={t(title)} />
      <EmptyState title={t('shell.screen_not_available')} action={back || undefined} testId="not-available" />
    </section>
  );
}
