import { MapPin } from 'lucide-react';
import { useState } from 'react';

import { call } from '../../../lib/api';
import type { Branch, BranchInput } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { TextField } from '../../../ui/TextField';
import { typedPin } from '../../onboarding/wizardModel';
import { RecordListCard, type EditDraft } from './RecordListCard';

const EMPTY: BranchInput = { name: '', phone: '', city: '', addrLine: '', state: '', pin: '' };

// Other shops or godowns of the same business.
export function BranchesCard({ branches }: { branches: readonly Branch[] }) {
  const t = useT();
  const [looking, setLooking] = useState(false);

  // A full pincode fills an empty city and state, if the draft still has that pincode when the answer comes.
  const typePin = (raw: string, edit: EditDraft<BranchInput>) => {
    const pin = typedPin(raw);
    edit((d) => ({ ...d, pin }));
    if (pin.length !== 6) return;
    setLooking(true);
    call('lookupPin', pin)
      .then((place) => {
        if (!place) return;
        edit((d) => (d.pin === pin ? { ...d, city: d.city?.trim() ? d.city : place.city, state: d.state?.trim() ? d.state : place.state } : d));
      })
      .catch(() => undefined)
      .finally(() => setLooking(false));
  };

  return (
    <RecordListCard<Branch, BranchInput>
      icon={MapPin}
      title={t('st_branch_title', { n: branches.length })}
      testId="biz-branches"
      part="branch"
      records={branches}
      none={t('st_branch_none')}
      addLabel={t('st_branch_add')}
      saveLabel={t('st_branch_save')}
      blank={EMPTY}
      save={(branch) => call('addBranch', branch)}
      deleteLabel={(b) => t('st_branch_delete_named', { name: b.name })}
      remove={(b) => call('deleteBranch', b.id)}
      renderItem={(b) => (
        <>
          <span className="settings-item-title">{b.name}</span>
          <span className="settings-item-sub">{[b.addrLine, b.city, b.state, b.pin, b.phone].filter(Boolean).join(' · ') || '—'}</span>
        </>
      )}
      renderFields={(draft, edit) => {
        const set = (field: keyof BranchInput) => (value: string) => edit((d) => ({ ...d, [field]: value }));
        return (
          <>
            <TextField label={t('st_branch_name')} value={draft.name ?? ''} onChange={set('name')} autoFocus maxLength={80} />
            <TextField label={t('st_biz_phone')} value={draft.phone ?? ''} onChange={(v) => set('phone')(v.replace(/\D+/g, '').slice(0, 12))} inputMode="tel" />
            <TextField label={t('st_biz_street')} value={draft.addrLine ?? ''} onChange={set('addrLine')} maxLength={200} />
            <TextField label={looking ? t('st_biz_finding') : t('ob_pin')} value={draft.pin ?? ''} onChange={(v) => typePin(v, edit)} inputMode="numeric" />
            <TextField label={t('st_biz_city')} value={draft.city ?? ''} onChange={set('city')} maxLength={80} />
            <TextField label={t('st_biz_state')} value={draft.state ?? ''} onChange={set('state')} list="biz-states" maxLength={80} />
          </>
        );
      }}
    />
  );
}
