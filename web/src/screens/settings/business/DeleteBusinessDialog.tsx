import { useEffect, useId, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router';

import { call, errorText, isRefusal } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { useShellState } from '../../../shell/shellState';
import { Button } from '../../../ui/Button';
import { SecretField } from '../../../ui/SecretField';

interface Props {
  onlyBusiness: boolean;
  onClose: () => void;
}

// "Delete this business?": the owner PIN confirms, then the open business is
// removed from this device.
export function DeleteBusinessDialog({ onlyBusiness, onClose }: Props) {
  const t = useT();
  const titleId = useId();
  const navigate = useNavigate();
  const { fields, refresh } = useShellState();
  const [pin, setPin] = useState('');
  const [isPassword, setIsPassword] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const back = useRef<HTMLElement | null>(null);

  useEffect(() => {
    back.current = document.activeElement as HTMLElement | null;
    call('usesPass').then(setIsPassword, () => undefined);
    return () => back.current?.focus();
  }, []);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    setError(null);
    const bizId = fields?.activeBizId;
    if (!bizId) return;
    setBusy(true);
    try {
      if (!(await call('checkOpenSecret', pin))) {
        setError(t(isPassword ? 'lock_err_pass_rule' : 'lock_err_pin_rule'));
        return;
      }
      // The core checks the PIN itself and refuses a wrong one.
      await call('deleteBusiness', bizId, pin);
      await refresh();
      navigate('/', { replace: true });
    } catch (err: unknown) {
      if (isRefusal(err, 'wrongSecret')) {
        setError(t('st_pin_wrong'));
        setPin('');
      } else {
        setError(errorText(err));
      }
    } finally {
      setBusy(false);
    }
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Escape' && !busy) {
      e.stopPropagation();
      onClose();
    }
  };

  return (
    <div className="dialog-scrim" onKeyDown={onKeyDown} onMouseDown={(e) => e.target === e.currentTarget && !busy && onClose()}>
      <form className="dialog" role="dialog" aria-modal="true" aria-labelledby={titleId} onSubmit={submit} noValidate data-testid="delete-dialog">
        <h2 id={titleId} className="dialog-title">
          {t('st_delete_q')}
        </h2>
        <p>{t('st_delete_now')}</p>
        <p>{t('st_delete_cloud')}</p>
        {onlyBusiness && <p>{t('st_delete_only')}</p>}
        <SecretField
          label={t('st_delete_pin')}
          value={pin}
          onChange={(v) => setPin(isPassword ? v : v.replace(/\D+/g, '').slice(0, 12))}
          isPassword={isPassword}
          autoComplete="current-password"
          error={error}
          autoFocus
          disabled={busy}
          testId="delete-pin"
        />
        <div className="dialog-actions">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            {t('st_cancel')}
          </Button>
          <Button variant="danger" type="submit" disabled={busy}>
            {t('st_delete_forever')}
          </Button>
        </div>
      </form>
    </div>
  );
}
