import { MapPin, Plus, Trash2 } from 'lucide-react';
import { useState, type FormEvent } from 'react';

import { call, errorText, type Branch, type BranchInput } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { TextField } from '../../../ui/TextField';
import { typedPin } from '../../onboarding/wizardModel';
import { Card } from './Card';

const EMPTY: BranchInput = { name: '', phone: '', city: '', addrLine: '', state: '', pin: '' };

// Other shops or godowns of the same business.
export function BranchesCard({ branches }: { branches: readonly Branch[] }) {
  const t = useT();
  const [draft, setDraft] = useState<BranchInput | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [looking, setLooking] = useState(false);

  const set = (field: keyof BranchInput, value: string) => setDraft((d) => (d ? { ...d, [field]: value } : d));

  const typePin = (raw: string) => {
    const pin = typedPin(raw);
    set('pin', pin);
    if (pin.length !== 6) return;
    setLooking(true);
    call('lookupPin', pin)
      .then((place) => {
        if (!place) return;
        setDraft((d) =>
          d && d.pin === pin ? { ...d, city: d.city?.trim() ? d.city : place.city, state: d.state?.trim() ? d.state : place.state } : d,
        );
      })
      .catch(() => undefined)
      .finally(() => setLooking(false));
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!draft || busy) return;
    setBusy(true);
    setError(null);
    try {
      await call('addBranch', draft);
      setDraft(null);
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const remove = async (id: string) => {
    setError(null);
    try {
      await call('deleteBranch', id);
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  return (
    <Card icon={MapPin} title={t('st_branch_title', { n: branches.length })} testId="biz-branches">
      {branches.length === 0 && !draft && <p className="muted">{t('st_branch_none')}</p>}
      <ul className="settings-list">
        {branches.map((b) => (
          <li key={b.id} className="settings-item" data-testid="branch-item">
            <div className="settings-item-text">
              <span className="settings-item-title">{b.name}</span>
              <span className="settings-item-sub">{[b.addrLine, b.city, b.state, b.pin, b.phone].filter(Boolean).join(' · ') || '—'}</span>
            </div>
            <div className="settings-item-actions">
              <Button
                variant="ghost"
                icon={<Trash2 size={16} aria-hidden="true" />}
                aria-label={t('st_branch_delete_named', { name: b.name })}
                onClick={() => void remove(b.id)}
              />
            </div>
          </li>
        ))}
      </ul>
      {draft ? (
        <form className="settings-form" onSubmit={submit} noValidate data-testid="branch-form">
          <div className="settings-grid">
            <TextField label={t('st_branch_name')} value={draft.name ?? ''} onChange={(v) => set('name', v)} autoFocus maxLength={80} />
            <TextField label={t('st_biz_phone')} value={draft.phone ?? ''} onChange={(v) => set('phone', v.replace(/\D+/g, '').slice(0, 12))} inputMode="tel" />
            <TextField label={t('st_biz_street')} value={draft.addrLine ?? ''} onChange={(v) => set('addrLine', v)} maxLength={200} />
            <TextField label={looking ? t('st_biz_finding') : t('st_biz_pin')} value={draft.pin ?? ''} onChange={typePin} inputMode="numeric" />
            <TextField label={t('st_biz_city')} value={draft.city ?? ''} onChange={(v) => set('city', v)} maxLength={80} />
            <TextField label={t('st_biz_state')} value={draft.state ?? ''} onChange={(v) => set('state', v)} list="biz-states" maxLength={80} />
          </div>
          {error && (
            <p className="field-error" role="alert">
              {error}
            </p>
          )}
          <div className="settings-card-actions">
            <Button variant="ghost" onClick={() => setDraft(null)} disabled={busy}>
              {t('st_cancel')}
            </Button>
            <Button variant="primary" type="submit" disabled={busy}>
              {t('st_branch_save')}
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
                setDraft({ ...EMPTY });
              }}
            >
              {t('st_branch_add')}
            </Button>
          </div>
        </>
      )}
    </Card>
  );
}
