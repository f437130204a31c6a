import { Landmark, Pencil, Plus, Star, Trash2 } from 'lucide-react';
import { useState, type FormEvent } from 'react';

import { call, errorText, type BankAccount, type BankAccountInput } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { TextField } from '../../../ui/TextField';
import { Card } from './Card';

const EMPTY: BankAccountInput = { bankName: '', accountNumber: '', ifsc: '', branch: '', accountHolder: '', upiId: '', isDefault: false };

// The business's bank accounts: one is the default that bills print.
export function BankCard({ accounts }: { accounts: readonly BankAccount[] }) {
  const t = useT();
  const [editing, setEditing] = useState<BankAccountInput | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const run = async (work: () => Promise<unknown>) => {
    if (busy) return false;
    setBusy(true);
    setError(null);
    try {
      await work();
      return true;
    } catch (err: unknown) {
      setError(errorText(err));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!editing) return;
    if (await run(() => call('saveBankAccount', editing))) setEditing(null);
  };

  const set = (field: keyof BankAccountInput, value: string | boolean) =>
    setEditing((a) => (a ? { ...a, [field]: value } : a));

  return (
    <Card icon={Landmark} title={t('st_bank_title', { n: accounts.length })} testId="biz-banks">
      {accounts.length === 0 && !editing && <p className="muted">{t('st_bank_none')}</p>}
      <ul className="settings-list" data-testid="bank-list">
        {accounts.map((a) => (
          <li key={a.id} className="settings-item" data-testid="bank-item">
            <div className="settings-item-text">
              <span className="settings-item-title">
                {a.bankName}
                {a.isDefault && <span className="badge">{t('st_bank_default')}</span>}
              </span>
              <span className="settings-item-sub tabular">
                {a.accountNumber} · {a.ifsc}
                {a.branch ? ` · ${a.branch}` : ''}
              </span>
            </div>
            <div className="settings-item-actions">
              {!a.isDefault && (
                <Button variant="ghost" icon={<Star size={16} aria-hidden="true" />} disabled={busy} onClick={() => void run(() => call('setDefaultBankAccount', a.id))}>
                  {t('st_bank_make_default')}
                </Button>
              )}
              <Button
                variant="ghost"
                icon={<Pencil size={16} aria-hidden="true" />}
                aria-label={t('st_bank_edit_named', { name: a.bankName })}
                disabled={busy}
                onClick={() => {
                  setError(null);
                  setEditing({ ...a });
                }}
              />
              <Button
                variant="ghost"
                icon={<Trash2 size={16} aria-hidden="true" />}
                aria-label={t('st_bank_delete_named', { name: a.bankName })}
                disabled={busy}
                onClick={() => void run(() => call('deleteBankAccount', a.id))}
              />
            </div>
          </li>
        ))}
      </ul>
      {editing ? (
        <form className="settings-form" onSubmit={submit} noValidate data-testid="bank-form">
          <div className="settings-grid">
            <TextField label={t('st_bank_name')} value={editing.bankName} onChange={(v) => set('bankName', v)} autoFocus maxLength={80} />
            <TextField label={t('st_bank_number')} value={editing.accountNumber} onChange={(v) => set('accountNumber', v)} inputMode="numeric" maxLength={34} />
            <TextField label={t('st_bank_ifsc')} value={editing.ifsc} onChange={(v) => set('ifsc', v.toUpperCase())} autoCapitalize="characters" maxLength={14} placeholder="HDFC0001234" />
            <TextField label={t('st_bank_branch')} value={editing.branch ?? ''} onChange={(v) => set('branch', v)} maxLength={80} />
            <TextField label={t('st_bank_holder')} value={editing.accountHolder ?? ''} onChange={(v) => set('accountHolder', v)} maxLength={120} />
            <TextField label={t('st_bank_upi')} value={editing.upiId ?? ''} onChange={(v) => set('upiId', v)} maxLength={80} />
          </div>
          <label className="check">
            <input type="checkbox" checked={editing.isDefault === true} onChange={(e) => set('isDefault', e.target.checked)} />
            <span>{t('st_bank_set_default')}</span>
          </label>
          {error && (
            <p className="field-error" role="alert" data-testid="bank-error">
              {error}
            </p>
          )}
          <div className="settings-card-actions">
            <Button variant="ghost" onClick={() => setEditing(null)} disabled={busy}>
              {t('st_cancel')}
            </Button>
            <Button variant="primary" type="submit" disabled={busy}>
              {t('st_bank_save')}
            </Button>
          </div>
        </form>
      ) : (
        <>
          {error && (
            <p className="field-error" role="alert">
              {error}
            </p>
          )}
          <div className="settings-card-actions">
            <Button
              icon={<Plus size={16} aria-hidden="true" />}
              onClick={() => {
                setError(null);
                setEditing({ ...EMPTY });
              }}
            >
              {t('st_bank_add')}
            </Button>
          </div>
        </>
      )}
    </Card>
  );
}
