import { Banknote, HandCoins } from 'lucide-react';
import type { ReactNode } from 'react';

import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { useInr } from '../../ui/Money';
import { CashBand } from './CashBand';
import type { PadKey } from './entry';
import { useCash, useLinePreview, usePadDisplay, type BillView } from './figures';
import { FiguresTable } from './FiguresTable';
import { GstPanel } from './GstPanel';
import { Keypad } from './Keypad';
import { LineFormula } from './LineFormula';
import { padText, type GstSettings, type PadState, type TapeEntry } from './model';
import { PadDisplay } from './PadDisplay';
import { TapeList } from './TapeList';

interface Props {
  t: Translate;
  pad: PadState;
  bill: BillView | undefined;
  settings: GstSettings;
  onSettings: (next: GstSettings) => void;
  onKey: (key: PadKey) => void;
  onQtyMode: (on: boolean) => void;
  onCash: () => void;
  onRecall: (id: number) => void;
  onCopy: (entry: TapeEntry) => void;
  onRemove: (id: number) => void;
}

export function BillingPanel(p: Props) {
  const { t, pad, bill } = p;
  const text = padText(pad);
  const display = usePadDisplay(text);
  const preview = useLinePreview(pad.cashMode ? null : pad.qty, pad.itemText);
  const cash = useCash(pad.cashText, bill?.total, pad.cashMode).data;
  const billTotal = useInr(bill?.total);

  let label: string;
  let sub: ReactNode = null;
  let addLabel = t('ca_key_add');
  let actionLabel = t('ca_copy');
  if (pad.cashMode) {
    label = t('ca_cash_received');
    sub = t('ca_bill_total_line', { amount: billTotal ?? '…' });
    addLabel = t('ca_key_done');
    actionLabel = t('ca_key_new');
  } else if (pad.qtyMode && pad.qty !== null) {
    label = t('ca_rate_each');
    sub = preview ? <LineFormula t={t} qty={preview.qty} rate={preview.rate} amount={preview.amount} /> : null;
  } else if (pad.qtyMode) {
    label = t('ca_quantity');
    addLabel = t('ca_key_qty');
    const last = pad.lastLine;
    sub =
      last && last.qty !== undefined && last.rate !== undefined ? (
        <LineFormula t={t} qty={last.qty} rate={last.rate} amount={last.amount} />
      ) : (
        t('ca_qty_hint')
      );
  } else {
    label = t('ca_item_amount');
  }

  return (
    <div className="calc-grid">
      <div className="calc-pad-column">
        <Choice<'amount' | 'qty'>
          label={t('ca_entry_mode')}
          testId="entry-mode"
          items={[
            { key: 'amount', label: t('ca_mode_amount') },
            { key: 'qty', label: t('ca_mode_qty_rate') },
          ]}
          selected={pad.qtyMode ? 'qty' : 'amount'}
          onSelect={(k) => p.onQtyMode(k === 'qty')}
        />
        {pad.cashMode && <CashBand t={t} cash={cash} />}
        <PadDisplay label={label} text={display} rupee={!(pad.qtyMode && pad.qty === null && !pad.cashMode)} sub={sub} />
        <Keypad
          label={t('ca_keypad')}
          addLabel={addLabel}
          actionLabel={actionLabel}
          backLabel={t('kp_backspace')}
          clearLabel={t('ca_key_clear')}
          keysHint={t('ca_keys_hint', { add: addLabel, action: actionLabel })}
          onKey={p.onKey}
        />
        <div className="cash-actions">
          <Button icon={<Banknote size={18} aria-hidden="true" />} disabled={!pad.tape.length} onClick={p.onCash}>
            {t('ca_cash_given')}
          </Button>
          <Button icon={<HandCoins size={18} aria-hidden="true" />} disabled={!pad.tape.length} onClick={p.onCash}>
            {t('ca_change_due')}
          </Button>
        </div>
        <TapeList
          t={t}
          tape={pad.tape}
          empty={t('ca_tape_empty_billing')}
          onRecall={p.onRecall}
          onCopy={p.onCopy}
          onRemove={p.onRemove}
        />
      </div>
      <div className="calc-side-column">
        <section className="panel" aria-label={t('ca_the_bill')}>
          <FiguresTable t={t} bill={bill} settings={p.settings} firstLabel={t('ca_subtotal')} />
        </section>
        <GstPanel t={t} settings={p.settings} onChange={p.onSettings} />
      </div>
    </div>
  );
}
