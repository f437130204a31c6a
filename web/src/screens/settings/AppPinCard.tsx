import { ShieldCheck } from 'lucide-react';
import { useState, type FormEvent } from 'react';

import { call, errorText } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { SecretField } from '../../ui/SecretField';
import { useSecret } from '../lock/useSecret';
import { CardMessage, type Message } from './CardMessage';
import { changeOwnerSecret } from './changeOwnerSecret';

interface Props {
  currentIsPassword: boolean;
  onChanged: () => void;
}

// Changes the owner secret to a new PIN or password; every business on the
// device is re-encrypted under it.
export function AppPinCard({ currentIsPassword, onChanged }: Props) {
  const t = useT();
  const [newIsPassword, setNewIsPassword] = useState(currentIsPassword);
  const current = useSecret(currentIsPassword);
  const [message, setMessage] = useState<Message | null>(null);
  const [busy, setBusy] = useState(false);

  return (
    <div className="panel settings-card" data-testid="app-pin-card">
      <div className="settings-card-head">
        <ShieldCheck size={20} aria-hidden="true" />
        <div>
          <h3 className="settings-card-title">{t('sec_app_pin')}</h3>
          <p className="muted">{t('sec_app_pin_sub')}</p>
        </div>
      </div>
      <Choice<'pin' | 'pass'>
        label={t('sec_kind')}
        items={[
          { key: 'pin', label: t('sec_kind_pin') },
          { key: 'pass', label: t('sec_kind_pass') },
        ]}
        selected={newIsPassword ? 'pass' : 'pin'}
        onSelect={(k) => {
          setMessage(null);
          setNewIsPassword(k === 'pass');
        }}
        testId="app-pin-kind"
      />
      {/* The new fields start again when the kind changes: a PIN's digits are not a password. */}
      <NewSecretForm
        key={String(newIsPassword)}
        t={t}
        current={current}
        currentIsPassword={currentIsPassword}
        newIsPassword={newIsPassword}
        busy={busy}
        setBusy={setBusy}
        message={message}
        setMessage={setMessage}
        onChanged={onChanged}
      />
    </div>
  );
}

interface FormProps {
  t: ReturnType<typeof useT>;
  current: ReturnType<typeof useSecret>;
  currentIsPassword: boolean;
  newIsPassword: boolean;
  busy: boolean;
  setBusy: (busy: boolean) => void;
  message: Message | null;
  setMessage: (m: Message | null) => void;
  onChanged: () => void;
}

function NewSecretForm({ t, current, currentIsPassword, newIsPassword, busy, setBusy, message, setMessage, onChanged }: FormProps) {
  const next = useSecret(newIsPassword);
  const confirm = useSecret(newIsPassword);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    setMessage(null);
    if (!current.value) {
      setMessage({ kind: 'error', text: t('sec_app_enter_current') });
      return;
    }
    setBusy(true);
    try {
      const broken = await call('checkOwnerSecret', next.value, newIsPassword);
      if (broken) {
        setMessage({ kind: 'error', text: broken });
        return;
      }
      if (next.value !== confirm.value) {
        setMessage({ kind: 'error', text: t('sec_app_mismatch') });
        return;
      }
      if (next.value === current.value) {
        setMessage({ kind: 'error', text: t('sec_app_same') });
        return;
      }
      await changeOwnerSecret({
        current,
        next,
        confirm,
        okText: t('sec_app_done'),
        failText: t('sec_app_failed'),
        setMessage,
        onChanged,
      });
    } catch (err: unknown) {
      setMessage({ kind: 'error', text: errorText(err) || t('sec_app_failed') });
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="settings-form" onSubmit={submit} noValidate aria-label={t('sec_app_pin')}>
      <SecretField
        label={currentIsPassword ? t('sec_current_pass') : t('sec_current_pin')}
        value={current.value}
        onChange={current.set}
        isPassword={currentIsPassword}
        autoComplete="current-password"
        disabled={busy}
      />
      <SecretField
        label={newIsPassword ? t('sec_new_pass') : t('sec_new_pin')}
        value={next.value}
        onChange={next.set}
        isPassword={newIsPassword}
        autoComplete="new-password"
        disabled={busy}
      />
      <SecretField
        label={newIsPassword ? t('sec_confirm_pass') : t('sec_confirm_pin')}
        value={confirm.value}
        onChange={confirm.set}
        isPassword={newIsPassword}
        autoComplete="new-password"
        disabled={busy}
      />
      <CardMessage message={message} />
      <div className="settings-card-actions">
        <Button variant="primary" type="submit" disabled={busy}>
          {busy ? t('sec_changing') : t('sec_app_update')}
        </Button>
      </div>
    </form>
  );
}
