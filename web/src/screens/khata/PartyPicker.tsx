import './khata.css';

import { Link2Off, UserPlus, X } from 'lucide-react';
import { useId, useRef, useState, type KeyboardEvent } from 'react';

import { call, errorText } from '../../lib/api';
import { useCoreQuery } from '../../lib/useCore';
import { useT } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { Button } from '../../ui/Button';
import { TextField } from '../../ui/TextField';
import type { PickerSuggestion } from './model';

// What the customer field holds: the name as typed, and the party it is
// linked to (with the party's own details) once one is picked or created.
export interface PickedParty {
  name: string;
  linked: { id: string; name: string; phone: string; gstin: string; address: string } | null;
}

interface Props {
  label: string;
  value: PickedParty;
  onChange: (value: PickedParty) => void;
  testId?: string;
}

// The customer field of a bill: finds a saved party by name, phone, GSTIN
// or address (the core searches), links it, or saves a new one on the spot.
export function PartyPicker({ label, value, onChange, testId = 'party-picker' }: Props) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [adding, setAdding] = useState(false);
  const listId = useId();
  const input = useRef<HTMLInputElement>(null);
  const linkedId = value.linked?.id ?? '';
  const found = useCoreQuery(() => (open ? call('partyPicker', value.name, linkedId) : Promise.resolve([])), [open, value.name, linkedId]).data ?? [];

  const pick = (s: PickerSuggestion) => {
    onChange({ name: s.name, linked: { id: s.id, name: s.name, phone: s.phone, gstin: s.gstin, address: s.address } });
    setOpen(false);
    setAdding(false);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape' && open) {
      // Closes the list, not the dialog around it.
      e.preventDefault();
      e.stopPropagation();
      setOpen(false);
      return;
    }
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!open) setOpen(true);
      const n = found.length;
      if (n) setActive((a) => (a + (e.key === 'ArrowDown' ? 1 : n - 1)) % n);
      return;
    }
    if (e.key === 'Enter' && open && found[active]) {
      e.preventDefault();
      pick(found[active]);
    }
  };
  const typed = value.name.trim();
  const showList = open && !adding;
  return (
    <div className="kt-picker" data-testid={testId}>
      <TextField
        ref={input}
        label={label}
        value={value.name}
        placeholder={t('kt_pick_placeholder')}
        role="combobox"
        aria-expanded={showList}
        aria-controls={listId}
        aria-activedescendant={showList && found[active] ? `${listId}-${active}` : undefined}
        onChange={(name) => {
          // Typing another name unlinks the party picked before.
          onChange({ name, linked: value.linked && value.linked.name === name ? value.linked : null });
          setOpen(true);
          setActive(0);
        }}
        onFocus={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        onKeyDown={onKey}
        testId={`${testId}-input`}
      />
      {showList && (
        <ul className="kt-picker-list" id={listId} role="listbox" aria-label={label} data-testid={`${testId}-list`}>
          {found.length === 0 ? (
            <li className="kt-picker-none muted">{t('kt_pick_none')}</li>
          ) : (
            found.map((s, i) => (
              <li
                key={s.id}
                id={`${listId}-${i}`}
                role="option"
                aria-selected={i === active}
                className={`kt-picker-option${i === active ? ' is-active' : ''}`}
                // Picked before the field's blur closes the list.
                onMouseDown={(e) => {
                  e.preventDefault();
                  pick(s);
                }}
                data-testid={`${testId}-option`}
              >
                <span className="kt-picker-name">
                  <strong>{s.name}</strong>
                  {s.duplicateName && (
                    <span title={t('kt_pick_dup_hint')}>
                      <Badge tone="warn">{t('kt_pick_dup')}</Badge>
                    </span>
                  )}
                  {s.current && <Badge tone="ok">{t('kt_pick_current')}</Badge>}
                </span>
                <span className="muted">{[s.phone, s.gstin ? t('kt_pick_gst', { gstin: s.gstin }) : '', s.address].filter(Boolean).join(' · ')}</span>
              </li>
            ))
          )}
        </ul>
      )}
      {value.linked ? (
        <p className="kt-picker-linked" data-testid={`${testId}-linked`}>
          {t('kt_pick_linked', { name: value.linked.name, phone: value.linked.phone })}
          <Button variant="ghost" icon={<Link2Off size={14} aria-hidden="true" />} onClick={() => onChange({ name: value.name, linked: null })}>
            {t('kt_pick_unlink')}
          </Button>
        </p>
      ) : (
        typed.length >= 2 && (
          <div className="kt-picker-new">
            <p className="field-hint">{t('kt_pick_new_hint')}</p>
            {adding ? (
              <QuickAdd name={typed} onCreated={pick} onCancel={() => setAdding(false)} testId={testId} />
            ) : (
              <Button variant="ghost" icon={<UserPlus size={14} aria-hidden="true" />} onClick={() => setAdding(true)} data-testid={`${testId}-create`}>
                {t('kt_pick_create', { name: typed })}
              </Button>
            )}
          </div>
        )
      )}
      {(value.name || value.linked) && (
        <Button
          variant="ghost"
          icon={<X size={14} aria-hidden="true" />}
          onClick={() => {
            onChange({ name: '', linked: null });
            setAdding(false);
            input.current?.focus();
          }}
          data-testid={`${testId}-clear`}
        >
          {t('kt_pick_clear')}
        </Button>
      )}
    </div>
  );
}

// "Quick add": the new customer's phone, GSTIN and address, saved to the register and linked.
function QuickAdd({ name, onCreated, onCancel, testId }: { name: string; onCreated: (s: PickerSuggestion) => void; onCancel: () => void; testId: string }) {
  const t = useT();
  const [phone, setPhone] = useState('');
  const [gstin, setGstin] = useState('');
  const [address, setAddress] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const create = async () => {
    setBusy(true);
    setError(null);
    try {
      const id = await call('crmAdd', { name, phone: phone.trim(), gstin: gstin.trim(), address: address.trim() });
      onCreated({ id, name, phone: phone.trim(), gstin: gstin.trim(), address: address.trim(), duplicateName: false, current: true });
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="kt-quick-add" role="group" aria-label={t('kt_pick_quick_add')} data-testid={`${testId}-quick`}>
      <p className="kt-section-title">{t('kt_pick_quick_add')}</p>
      <TextField label={t('kt_pick_phone')} type="tel" value={phone} onChange={setPhone} testId={`${testId}-phone`} />
      <TextField label={t('kt_pick_gstin')} value={gstin} onChange={(v) => setGstin(v.toUpperCase())} testId={`${testId}-gstin`} />
      <TextField label={t('kt_pick_address')} value={address} onChange={setAddress} testId={`${testId}-address`} />
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
      <div className="list-row-actions">
        <Button variant="ghost" onClick={onCancel}>
          {t('nav_cancel')}
        </Button>
        <Button variant="primary" disabled={busy} onClick={() => void create()} data-testid={`${testId}-save`}>
          {busy ? t('kt_pick_saving') : t('kt_pick_create_link')}
        </Button>
      </div>
    </div>
  );
}
