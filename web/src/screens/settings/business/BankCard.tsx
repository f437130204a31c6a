import { Landmark, Star } from 'lucide-react';

import { call } from '../../../lib/api';
import type { BankAccount, BankAccountInput } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { TextField } from '../../../ui/TextField';
import { RecordListCard } from './RecordListCard';

const EMPTY: BankAccountInput = { bankName: '', accountNumber: '', ifsc: '', branch: '', accountHolder: '', upiId: '', isDefault: false };

// The business's bank accounts: one is the default that bills print.
export function BankCard({ accounts }: { accounts: readonly BankAccount[] }) {
  const t = useT();
  return (
    <RecordListCard<BankAccount, BankAccountInput>
      icon={Landmark}
      title={t('st_bank_title', { n: accounts.length })}
      testId="biz-banks"
      part="bank"
      records={accounts}
      none={t('st_bank_none')}
      addLabel={t('st_bank_add')}
      saveLabel={t('st_bank_save')}
      blank={EMPTY}
      save={(account) => call('saveBankAccount', account)}
      toDraft={(a) => ({ ...a })}
      editLabel={(a) => t('st_bank_edit_named', { name: a.bankName })}
      deleteLabel={(a) => t('st_bank_delete_named', { name: a.bankName })}
      remove={(a) => call('deleteBankAccount', a.id)}
      renderItem={(a) => (
        <>
          <span className="settings-item-title">
            {a.bankName}
            {a.isDefault && <span className="badge">{t('st_bank_default')}</span>}
          </span>
          <span className="settings-item-sub tabular">
            {a.accountNumber} · {a.ifsc}
            {a.branch ? ` · ${a.branch}` : ''}
          </span>
        </>
      )}
      renderActions={(a, run, busy) =>
        !a.isDefault && (
          <Button variant="ghost" icon={<Star size={16} aria-hidden="true" />} disabled={busy} onClick={() => void run(() => call('setDefaultBankAccount', a.id))}>
            {t('st_bank_make_default')}
          </Button>
        )
      }
      renderFields={(account, edit) => {
        const set = (field: keyof BankAccountInput) => (value: string) => edit((a) => ({ ...a, [field]: value }));
        return (
          <>
            <TextField label={t('st_bank_name')} value={account.bankName} onChange={set('bankName')} autoFocus maxLength={80} />
            <TextField label={t('st_bank_number')} value={account.accountNumber} onChange={set('accountNumber')} inputMode="numeric" maxLength={34} />
            <TextField label={t('st_bank_ifsc')} value={account.ifsc} onChange={(v) => set('ifsc')(v.toUpperCase())} autoCapitalize="characters" maxLength={14} placeholder="HDFC0001234" />
            <TextField label={t('st_bank_branch')} value={account.branch ?? ''} onChange={set('branch')} maxLength={80} />
            <TextField label={t('st_bank_holder')} value={account.accountHolder ?? ''} onChange={set('accountHolder')} maxLength={120} />
            <TextField label={t('st_bank_upi')} value={account.upiId ?? ''} onChange={set('upiId')} maxLength={80} />
          </>
        );
      }}
      renderAfterFields={(account, edit) => (
        <label className="check">
          <input type="checkbox" checked={account.isDefault === true} onChange={(e) => edit((a) => ({ ...a, isDefault: e.target.checked }))} />
          <span>{t('st_bank_set_default')}</span>
        </label>
      )}
    />
  );
}
