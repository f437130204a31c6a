import { MailCheck } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';

import { call, errorText } from '../../lib/api';
import type { AccountView } from '../../lib/contract/account.gen';
import { useSay, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { TextField } from '../../ui/TextField';
import { GatePage } from '../lock/GatePage';
import '../lock/lock.css';
import './signin.css';

// "Verify your email": the 6-digit code the service mailed for this device.
// The code is asked for once when the screen opens without one.
export function VerifyEmailScreen({ account }: { account: AccountView }) {
  const t = useT();
  const { say } = useSay();
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sent, setSent] = useState(false);
  const asked = useRef(false);

  useEffect(() => {
    if (account.otpId || account.trustError || asked.current) return;
    asked.current = true;
    call('startDeviceTrust').catch((err) => setError(errorText(err)));
  }, [account.otpId, account.trustError]);

  const verify = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setError(null);
    try {
      await call('verifyDeviceCode', code);
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  const resend = async () => {
    setError(null);
    setSent(false);
    try {
      const view = await call('startDeviceTrust');
      if (!view.trustError) setSent(true);
    } catch (err) {
      setError(errorText(err));
    }
  };
  const change = () => call('changeEmail').catch((err) => setError(errorText(err)));

  const failure = account.trustError ? say(account.trustError, t('au_err_unknown')) : null;
  return (
    <GatePage labelledBy="verify-title">
      <div className="lock-head">
        <span className="lock-mark" aria-hidden="true">
          <MailCheck size={26} />
        </span>
        <h1 className="lock-title" id="verify-title">
          {t('au_verify_title')}
        </h1>
        {account.to && <p className="lock-sub">{t('au_verify_sent', { email: account.to })}</p>}
      </div>
      <form className="lock-form" onSubmit={verify} noValidate>
        <TextField
          label={t('au_code_label')}
          value={code}
          onChange={(v) => setCode(v.replace(/\D/g, '').slice(0, 6))}
          inputMode="numeric"
          autoComplete="one-time-code"
          hint={t('au_code_expires')}
          error={error ?? failure}
          testId="verify-code"
          autoFocus
        />
        <Button variant="primary" type="submit" className="lock-submit" disabled={busy} data-testid="verify-submit">
          {t('au_verify')}
        </Button>
      </form>
      <div className="signin-row">
        <button type="button" className="link-button" onClick={resend} data-testid="verify-resend">
          {t('au_resend')}
        </button>
        <button type="button" className="link-button" onClick={change} data-testid="verify-change-email">
          {t('au_wrong_email')}
        </button>
      </div>
      {sent && (
        <p className="signin-notice" role="status">
          {t('au_code_sent')}
        </p>
      )}
      <p className="lock-foot">{t('au_code_spam')}</p>
    </GatePage>
  );
}
