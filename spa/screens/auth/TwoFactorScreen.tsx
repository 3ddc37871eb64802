import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { confirmTwoFactor, disableTwoFactor, enrollTwoFactor, getTwoFactorStatus, type TwoFactorEnrolment } from '@/api/two-factor';
import { messageOf } from '@/api/auth-errors';
import { toast } from '@/lib/toast';
import { AuthMessage } from './AuthCard';
import { cleanTotpCode, TOTP_LENGTH } from './form-rules';
import './auth.css';
import { Button, TextField } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { useCopyText } from '@/ui/use-copy-text';

type Status = 'loading' | 'on' | 'off' | 'unknown';

/** The QR code as an image: markup from the service never becomes part of the page itself. */
function qrImageSource(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

export function TwoFactorScreen() {
  const { t } = useTranslation();
  const [status, setStatus] = useState<Status>('loading');
  const [enrolment, setEnrolment] = useState<TwoFactorEnrolment | null>(null);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const { copied, copy } = useCopyText();

  useEffect(() => {
    let current = true;
    getTwoFactorStatus().then(
      ({ enabled }) => current && setStatus(enabled ? 'on' : 'off'),
      () => {
        if (!current) return;
        setStatus('unknown');
        setProblem(t('auth.two_factor.failed'));
      },
    );
    return () => {
      current = false;
    };
    // Loaded once per visit of the screen, not again when the language changes.
  }, []);

  const failed = (error: unknown) => setProblem(messageOf(error, t('auth.two_factor.failed')));

  const startEnrolment = async () => {
    setBusy(true);
    setProblem(null);
    try {
      setEnrolment(await enrollTwoFactor());
      setCode('');
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  const submitCode = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (code.trim().length < TOTP_LENGTH) {
      setProblem(t('auth.two_factor.enter_code'));
      return;
    }
    setBusy(true);
    setProblem(null);
    try {
      if (status === 'on') {
        await disableTwoFactor(code.trim());
        setStatus('off');
        toast.success(t('auth.two_factor.disabled'));
      } else {
        await confirmTwoFactor(code.trim());
        setStatus('on');
        setEnrolment(null);
        toast.success(t('auth.two_factor.enabled'));
      }
      setCode('');
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  // Without clipboard access the key stays on screen to type in.
  const copySecret = () => (enrolment ? copy(enrolment.secret) : Promise.resolve());

  const askingCode = status === 'on' || enrolment !== null;

  return (
    <section className="account" data-testid="two-factor-screen">
      <PageHeader title={t('auth.two_factor.title')} />
      <p>{t('auth.two_factor.explain')}</p>
      {status !== 'loading' && status !== 'unknown' && (
        <p className="account__status" data-testid="two-factor-status" data-enabled={status === 'on'}>
          {status === 'on' ? t('auth.two_factor.status_on') : t('auth.two_factor.status_off')}
        </p>
      )}
      {status === 'off' && enrolment === null && (
        <Button onClick={startEnrolment} disabled={busy}>
          {t('auth.two_factor.turn_on')}
        </Button>
      )}
      {enrolment && (
        <>
          <p>{t('auth.two_factor.scan')}</p>
          {enrolment.qrSvg && (
            <div className="account__qr">
              <img src={qrImageSource(enrolment.qrSvg)} alt={t('auth.two_factor.qr_alt')} width={192} height={192} />
            </div>
          )}
          <div className="account__secret">
            <span>{t('auth.two_factor.secret')}:</span>
            <code data-testid="two-factor-secret">{enrolment.secret}</code>
            <Button variant="secondary" onClick={copySecret}>
              {copied ? t('auth.two_factor.copied') : t('auth.two_factor.copy')}
            </Button>
          </div>
        </>
      )}
      {status === 'on' && <p>{t('auth.two_factor.disable_hint')}</p>}
      {askingCode && (
        <form className="auth__form" onSubmit={submitCode} noValidate>
          <TextField
            label={t('auth.two_factor.code')}
            inputMode="numeric"
            autoComplete="one-time-code"
            value={code}
            onChange={(value) => setCode(cleanTotpCode(value))}
          />
          <Button type="submit" disabled={busy}>
            {status === 'on' ? t('auth.two_factor.disable') : t('auth.two_factor.confirm')}
          </Button>
        </form>
      )}
      {problem && (
        <AuthMessage kind="error">
          <p>{problem}</p>
        </AuthMessage>
      )}
    </section>
  );
}
