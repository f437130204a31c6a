import { KeyRound } from 'lucide-react';
import type { FormEvent } from 'react';

import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { SecretField } from '../../ui/SecretField';
import { newSecretRefusal, useSecret } from '../lock/useSecret';
import { CardMessage } from './CardMessage';
import { useOwnerSecretChange } from './useOwnerSecretChange';

interface Props {
  currentIsPassword: boolean;
  onChanged: () => void;
}

// Changes the owner secret to a new number PIN.
export function OwnerPinCard({ currentIsPassword, onChanged }: Props) {
  const t = useT();
  const current = useSecret(currentIsPassword);
  const next = useSecret(false);
  const confirm = useSecret(false);
  const { message, busy, change } = useOwnerSecretChange(current, onChanged);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    void change({
      next,
      confirm,
      enterCurrent: t('sec_enter_current'),
      // One sentence for both faults: the new PIN will not do, or the two differ.
      refusal: async () => {
        const sameTwice = t('sec_same_twice');
        return (await newSecretRefusal(next, confirm, false, sameTwice)) && sameTwice;
      },
      okText: t('sec_pin_changed'),
      failText: t('sec_pin_failed'),
    });
  };

  return (
    <form className="panel settings-card" onSubmit={submit} noValidate data-testid="owner-pin-card" aria-labelledby="owner-pin-title">
      <div className="settings-card-head">
        <KeyRound size={20} aria-hidden="true" />
        <div>
          <h3 id="owner-pin-title" className="settings-card-title">
            {t('sec_owner_pin')}
          </h3>
          <p className="muted">{t('sec_owner_pin_sub')}</p>
        </div>
      </div>
      <SecretField
        label={currentIsPassword ? t('sec_current_pass') : t('sec_current_pin')}
        value={current.value}
        onChange={current.set}
        isPassword={currentIsPassword}
        autoComplete="current-password"
        disabled={busy}
      />
      <SecretField label={t('sec_new_pin')} value={next.value} onChange={next.set} isPassword={false} autoComplete="new-password" disabled={busy} />
      <SecretField
        label={t('sec_confirm_pin')}
        value={confirm.value}
        onChange={confirm.set}
        isPassword={false}
        autoComplete="new-password"
        disabled={busy}
      />
      <CardMessage message={message} />
      <div className="settings-card-actions">
        <Button variant="primary" type="submit" disabled={busy}>
          {busy ? t('sec_changing') : t('sec_change_pin')}
        </Button>
      </div>
    </form>
  );
}
