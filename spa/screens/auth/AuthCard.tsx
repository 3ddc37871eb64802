import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import './auth.css';

/** The centred card that every signing-in and recovery screen sits in. */
export function AuthCard({ title, subtitle, children, footer, testId }: {
  title: string;
  subtitle?: ReactNode;
  children: ReactNode;
  footer?: ReactNode;
  testId?: string;
}) {
  const { t } = useTranslation();
  return (
    <main className="auth" data-testid={testId}>
      <section className="auth__card" aria-labelledby="auth-title">
        <p className="auth__brand">{t('auth.app_name')}</p>
        <h1 id="auth-title" className="auth__title">{title}</h1>
        {subtitle !== undefined && <p className="auth__subtitle">{subtitle}</p>}
        {children}
        {footer !== undefined && <footer className="auth__footer">{footer}</footer>}
      </section>
    </main>
  );
}

/** A message block inside a card: an error, a notice or a success. */
export function AuthMessage({ kind, children }: { kind: 'error' | 'info' | 'success'; children: ReactNode }) {
  return (
    <div className={`auth__message auth__message--${kind}`} role={kind === 'error' ? 'alert' : 'status'}>
      {children}
    </div>
  );
}
