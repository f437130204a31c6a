import { ChevronDown } from 'lucide-react';
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';

import { call, errorText, type Ops } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { SelectField } from '../../ui/SelectField';
import { TextField } from '../../ui/TextField';
import { TIERS, type PartyKhataView } from './model';

type Patch = Ops['crmUpdate']['args'][1];

const WEEKDAYS = [0, 1, 2, 3, 4, 5, 6] as const;


// The party's terms, each stored as its field is left: who serves it and
// when, and the rate list, credit and old balance.
export function PartySections({ view, onSaved }: { view: PartyKhataView; onSaved: () => void }) {
  const t = useT();
  const p = view.party;
  const save = async (patch: Patch) => {
    await call('crmUpdate', p.id, patch);
    onSaved();
  };
  const staff = [{ value: '', label: t('kt_not_set') }, ...view.staff.map((s) => ({ value: s.id, label: s.name }))];
  const days = [{ value: '', label: t('kt_not_set') }, ...WEEKDAYS.map((d) => ({ value: String(d), label: t(`kt_day_${d}`) }))];
  const tiers = TIERS.map((tier) => ({ value: tier, label: t(`kt_tier_${tier}`) }));
  const listId = useId();
  return (
    <div className="kt-sections">
      <Folded title={t('kt_sec_route')} testId="kt-sec-route">
        <SavedChoice read={view} label={t('kt_salesman')} stored={p.salesmanId ?? ''} options={staff} disabled={!view.canChangeSalesman} onSave={(v) => save({ salesmanId: v || null })} testId="kt-f-salesman" />
        <SavedText read={view} label={t('kt_beat')} stored={p.beat ?? ''} list={listId} onSave={(v) => save({ beat: v })} testId="kt-f-beat" />
        <datalist id={listId}>
          {view.beats.map((b) => (
            <option key={b} value={b} />
          ))}
        </datalist>
        <SavedChoice read={view} label={t('kt_visit_day')} stored={p.visitDay === undefined || p.visitDay === null ? '' : String(p.visitDay)} options={days} onSave={(v) => save({ visitDay: v === '' ? null : Number(v) })} testId="kt-f-visit" />
        <p className="field-hint">{t('kt_route_hint')}</p>
      </Folded>
      <Folded title={t('kt_sec_rates')} testId="kt-sec-rates">
        <SavedChoice read={view} label={t('kt_rate_list')} stored={p.priceTier || 'retail'} options={tiers} onSave={(v) => save({ priceTier: TIERS.find((tier) => tier === v) ?? 'retail' })} testId="kt-f-tier" />
        <SavedText read={view} label={t('kt_credit_limit')} stored={numText(p.creditLimit)} placeholder={t('kt_no_limit')} decimal onSave={(v) => save({ creditLimit: v || null })} testId="kt-f-limit" />
        <SavedText read={view} label={t('kt_credit_days')} stored={zeroAsEmpty(p.creditDays)} decimal onSave={(v) => save({ creditDays: v || null })} testId="kt-f-days" />
        <SavedText read={view} label={t('kt_extra_discount')} stored={zeroAsEmpty(p.extraDiscount)} decimal onSave={(v) => save({ extraDiscount: v || null })} testId="kt-f-discount" />
        <SavedText read={view} label={t('kt_opening_balance')} stored={zeroAsEmpty(p.openingBalance)} decimal onSave={(v) => save({ openingBalance: v || null })} testId="kt-f-opening" />
      </Folded>
    </div>
  );
}

// 0 days, 0 % and an opening balance of 0 all mean "none", shown as an empty field.
function zeroAsEmpty(v: number): string {
  return v ? String(v) : '';
}

function numText(v: number | null | undefined): string {
  return v === undefined || v === null ? '' : String(v);
}

function Folded({ title, testId, children }: { title: string; testId: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const id = useId();
  return (
    <section className="panel kt-folded" data-testid={testId}>
      <button type="button" className="disclosure" aria-expanded={open} aria-controls={id} onClick={() => setOpen((o) => !o)}>
        {title}
        <ChevronDown size={18} aria-hidden="true" className="disclosure-icon" />
      </button>
      {open && (
        <div id={id} className="kt-folded-body">
          {children}
        </div>
      )}
    </section>
  );
}

// What the field holds: the stored value until it is typed in, and again
// after every new read of the party while the field is not being typed in,
// so a value the core cleaned or dropped (a discount of 150 %) shows as kept.
function useDraft(stored: string, read: unknown) {
  const [draft, setDraft] = useState(stored);
  const editing = useRef(false);
  useEffect(() => {
    if (!editing.current) setDraft(stored);
  }, [stored, read]);
  return { draft, setDraft, editing };
}

interface SavedProps {
  label: string;
  stored: string;
  // The party's answer the stored value came from; a new one re-shows it.
  read: unknown;
  onSave: (value: string) => Promise<unknown>;
  testId: string;
}

function useSave(stored: string, onSave: (value: string) => Promise<unknown>) {
  const [error, setError] = useState<string | null>(null);
  const store = async (value: string) => {
    if (value === stored) return;
    setError(null);
    try {
      await onSave(value);
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };
  return { error, store };
}

function SavedText({ label, stored, read, onSave, testId, placeholder, decimal, list }: SavedProps & { placeholder?: string; decimal?: boolean; list?: string }) {
  const { draft, setDraft, editing } = useDraft(stored, read);
  const { error, store } = useSave(stored, onSave);
  return (
    <TextField
      label={label}
      value={draft}
      placeholder={placeholder}
      inputMode={decimal ? 'decimal' : undefined}
      list={list}
      error={error}
      onChange={(v) => {
        editing.current = true;
        setDraft(v);
      }}
      onBlur={() => {
        editing.current = false;
        void store(draft.trim());
      }}
      testId={testId}
    />
  );
}

function SavedChoice({ label, stored, read, options, onSave, testId, disabled }: SavedProps & { options: readonly { value: string; label: string }[]; disabled?: boolean }) {
  const { draft, setDraft } = useDraft(stored, read);
  const { error, store } = useSave(stored, onSave);
  // A drop-down is left the moment a choice is made, so it is stored on change.
  return (
    <SelectField
      label={label}
      value={draft}
      options={options}
      disabled={disabled}
      error={error}
      testId={testId}
      onChange={(v) => {
        setDraft(v);
        void store(v);
      }}
    />
  );
}
