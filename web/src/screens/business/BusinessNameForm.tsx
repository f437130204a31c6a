import { useId, useState, type FormEvent } from 'react';

import { call, errorText } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { useShellState } from '../../shell/shellState';
import { Button } from '../../ui/Button';
import './business.css';

interface Props {
  titleId: string;
  // Adding another business (from the picker) rather than naming the first one.
  adding?: boolean;
  onCancel?: () => void;
}

// Names a new business and creates it; the core makes it the open business.
export function BusinessNameForm({ titleId, adding, onCancel }: Props) {
  const t = useT();
  const { refresh } = useShellState();
  const id = useId();
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy || !name) return;
    setError(null);
    setBusy(true);
    try {
      await call('createBusiness', { name }, false);
      await refresh();
    } catch (err: unknown) {
      setError(errorText(err));
      setBusy(false);
    }
  };

  return (
    <form className="biz-form" onSubmit={submit} noValidate>
      <h1 id={titleId} className="gate-title">
        {adding ? t('bs_add_title') : t('ob_biz_title')}
      </h1>
      <p className="gate-sub">{adding ? t('bs_add_sub') : t('ob_biz_sub')}</p>
      <div className={`field${error ? ' has-error' : ''}`}>
        <label className="field-label" htmlFor={id}>
          {t('ob_biz_name')}
        </label>
        <div className="field-control">
          <input
            id={id}
            type="text"
            autoComplete="organization"
            autoFocus
            maxLength={120}
            value={name}
            placeholder={t('ob_biz_ph')}
            disabled={busy}
            aria-invalid={error ? true : undefined}
            aria-describedby={error ? `${id}-error` : undefined}
            data-testid="business-name"
            onChange={(e) => setName(e.target.value)}
          />
        </div>
        {error && (
          <p id={`${id}-error`} className="field-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="biz-form-actions">
        {onCancel && (
          <Button variant="ghost" onClick={onCancel} disabled={busy}>
            {t('bs_back')}
          </Button>
        )}
        <Button variant="primary" type="submit" disabled={busy || !name}>
          {busy ? t('ob_creating') : adding ? t('bs_create') : t('ob_continue')}
        </Button>
      </div>
    </form>
  );
}
