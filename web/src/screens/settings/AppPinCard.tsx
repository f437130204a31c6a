import { ShieldCheck } from 'lucide-react';
import { useState, type FormEvent } from 'react';

import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { SecretField } from '../../ui/SecretField';
import { newSecretRefusal, useSecret } from '../lock/useSecret';
import { CardMessage, type Message } from './CardMessage';
import { useOwnerSecretChange } from './useOwnerSecretChange';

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
  const { message, setMessage, busy, change } = useOwnerSecretChange(current, onChanged);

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
        message={message}
        change={change}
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
  message: Message | null;
  change: ReturnType<typeof useOwnerSecretChange>['change'];
}

function NewSecretForm({ t, current, currentIsPassword, newIsPassword, busy, message, change }: FormProps) {
  const next = useSecret(newIsPassword);
  const confirm = useSecret(newIsPassword);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    void change({
      next,
      confirm,
      enterCurrent: t('sec_app_enter_current'),
      refusal: async () => {
        const refused = await newSecretRefusal(next, confirm, newIsPassword, t('sec_app_mismatch'));
        return refused ?? (next.value === current.value ? t('sec_app_same') : null);
      },
      okText: t('sec_app_done'),
      failText: t('sec_app_failed'),
    });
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
