import { useState } from 'react';

import { call, errorText, fieldsFollowedBy } from '../../lib/api';
import type { AdjustKind, GodownEntry, RemovalShortfall } from '../../lib/contract/index.gen';
import { useCoreQuery } from '../../lib/useCore';
import { Dialog } from '../../shell/Dialog';
import { useSay, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { DecimalField } from '../../ui/Field';
import { SelectField } from '../../ui/SelectField';
import { TextField } from '../../ui/TextField';
import { ADJUST_KINDS, adjustKey } from './model';
import { useItemDetails } from './useInventory';

interface Props {
  id: string;
  godowns: readonly GodownEntry[];
  onClose: () => void;
  say: (text: string) => void;
}

// A manual stock change: stock in, wastage, a correction down, or goods returned.
export function AdjustDialog({ id, godowns, onClose, say }: Props) {
  const { qty: sayQty, unit: unitName } = useSay();
  const t = useT();
  const details = useItemDetails(id).data;
  const [kind, setKind] = useState<AdjustKind>('purchase');
  const [qty, setQty] = useState('');
  const [godown, setGodown] = useState('');
  const [note, setNote] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  // What the shelf will hold, worked out by the core as the quantity is typed,
  // and whether that takes more than the item or the godown holds.
  const preview = useCoreQuery(
    () => (qty.trim() ? call('adjustPreview', id, kind, qty, godown) : Promise.resolve(null)),
    [id, kind, qty, godown],
    fieldsFollowedBy('adjustPreview'),
  );
  const overStock = preview.data?.overStock ?? null;

  const save = async () => {
    setError(null);
    setBusy(true);
    try {
      const p = await call('adjustPreview', id, kind, qty, godown);
      // Going below zero is allowed, but only once the warning has been shown.
      if (p.overStock && !overStock) return;
      await call('adjustStock', id, p.delta, kind, note, '', godown);
      say(t('mv_saved'));
      onClose();
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const shortfallText = (s: RemovalShortfall) => {
    const amounts = { have: s.haveText, want: s.wantText };
    if (s.where === 'item') return t('mv_over_item', amounts);
    if (s.where === 'main') return t('mv_over_main', amounts);
    const name = godowns.find((g) => g.id === s.godownId)?.name ?? s.godownId;
    return t('mv_over_godown', { ...amounts, godown: name });
  };

  const item = details?.item;
  const unit = useCoreQuery(() => (item ? call('unitShort', { unit: item.unit, loose: item.loose }) : Promise.resolve(undefined)), [item?.id, item?.unit, item?.loose]).data;
  const name = item?.name ?? '';
  return (
    <Dialog title={t('mv_title', { name })} onClose={onClose} testId="mv-dialog">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div className="iv-dialog-body">
          <Choice
            label={t('mv_kind')}
            items={ADJUST_KINDS.map((k) => ({ key: k, label: t(adjustKey(k)) }))}
            selected={kind}
            onSelect={setKind}
            testId="mv-kind"
          />
          <p className="muted mv-kind-note">{t(`${adjustKey(kind)}_note`)}</p>
          <DecimalField label={t('mv_qty')} value={qty} onChange={setQty} unit={unit && unitName(unit)} testId="mv-qty" />
          {godowns.length > 1 && (
            <SelectField
              label={t('mv_godown')}
              value={godown}
              options={godowns.map((g) => ({ value: g.id, label: g.id ? g.name : t('iv_main') }))}
              onChange={setGodown}
              testId="mv-godown"
            />
          )}
          <TextField label={t('mv_note')} value={note} onChange={setNote} testId="mv-note" />
          {preview.data && (
            <p className="mv-preview" data-testid="mv-preview">
              {t('mv_after')} <strong>{sayQty(preview.data.afterText)}</strong>
            </p>
          )}
          {details && !preview.data && <p className="muted mv-preview">{t('mv_now', { qty: details.onShelf })}</p>}
          {overStock && (
            <p className="mv-over" role="alert" data-testid="mv-over">
              {shortfallText(overStock)}
            </p>
          )}
        </div>
        {error && (
          <p className="field-error" role="alert" data-testid="mv-error">
            {error}
          </p>
        )}
        <div className="iv-dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            {t('nav_cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={busy} data-testid="mv-save">
            {overStock ? t('mv_save_anyway') : t('mv_save')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
