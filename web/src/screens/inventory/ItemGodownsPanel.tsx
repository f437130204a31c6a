import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { GodownEntry, ItemDetails } from '../../lib/contract/index.gen';
import { type Translate, useSay } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { DecimalField } from '../../ui/Field';
import { SelectField } from '../../ui/SelectField';

interface Props {
  t: Translate;
  d: ItemDetails;
  godowns: readonly GodownEntry[];
  say: (text: string) => void;
}

// Where the item's stock lies, and moving some of it from one godown to another.
export function ItemGodownsPanel({ t, d, godowns, say }: Props) {
  const { qty: sayQty } = useSay();
  const [from, setFrom] = useState('');
  const [to, setTo] = useState(godowns[1]?.id ?? '');
  const [qty, setQty] = useState('');
  const [error, setError] = useState<string | null>(null);
  const nameOf = (id: string) => (id ? godowns.find((g) => g.id === id)?.name ?? id : t('iv_main'));
  const options = godowns.map((g) => ({ value: g.id, label: nameOf(g.id) }));

  const move = async () => {
    setError(null);
    try {
      await call('transferStock', d.item.id, from, to, qty);
      const moved = await call('fmtQty', Number(qty), { unit: d.item.unit, loose: d.item.loose, unitPrecision: d.item.unitPrecision });
      say(t('dt_moved', { qty: moved, godown: nameOf(to) }));
      setQty('');
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  return (
    <section className="dt-section" data-testid="dt-godowns">
      <h3 className="dt-heading">{t('dt_godowns')}</h3>
      <ul className="dt-rows dt-godown-rows">
        {(d.godowns ?? []).map((g) => (
          <li key={g.id || 'main'} data-testid="dt-godown-row">
            <span>{nameOf(g.id)}</span>
            <span className="dt-num">{sayQty(g.qtyText)}</span>
          </li>
        ))}
      </ul>
      <form
        className="dt-move-form"
        onSubmit={(e) => {
          e.preventDefault();
          void move();
        }}
      >
        <SelectField label={t('dt_move_from')} value={from} options={options} onChange={setFrom} testId="dt-move-from" />
        <SelectField label={t('dt_move_to')} value={to} options={options} onChange={setTo} testId="dt-move-to" />
        <DecimalField label={t('dt_move_qty')} value={qty} onChange={setQty} testId="dt-move-qty" />
        <Button type="submit" variant="primary" data-testid="dt-move">
          {t('dt_move')}
        </Button>
      </form>
      {error && (
        <p className="field-error" role="alert" data-testid="dt-move-error">
          {error}
        </p>
      )}
    </section>
  );
}
