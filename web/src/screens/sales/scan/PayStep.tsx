import { useState, type MutableRefObject } from 'react';

import { call, errorText } from '../../../lib/api';
import type { Bill, BillQuote, SaleMode } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { Choice } from '../../../ui/Choice';
import { TextField } from '../../../ui/TextField';
import { SALE_MODES } from '../model';
import type { Finished } from './DoneStep';

interface Props {
  bill: Bill;
  quote: BillQuote;
  edit: (change: (b: Bill) => Bill) => void;
  settled: () => Promise<Bill>;
  // Set to this step's complete, for the save shortcut.
  completeRef: MutableRefObject<() => void>;
  onDone: (f: Finished) => void;
}

// Who is buying (all optional) and how they pay; Complete saves the sale.
export function PayStep({ bill, quote, edit, settled, completeRef, onDone }: Props) {
  const t = useT();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mode = bill.mode ?? 'cash';
  const buyerTyped = Boolean(bill.customer?.trim() || bill.custPhone?.trim() || bill.custEmail?.trim());

  const complete = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      const b = await settled();
      const q = await call('quoteSale', b);
      if (!q.sale || !q.canSave) return;
      const saleId = await call('addSale', q.sale, { overStock: true, buyerFromScan: true });
      onDone({
        saleId,
        totalText: q.totalText,
        modeKey: `ss_mode_${b.mode ?? 'cash'}`,
        paidCredit: b.mode === 'credit' && b.collected === true,
        buyerTyped,
      });
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  completeRef.current = () => void complete();

  const set = (patch: Partial<Bill>) => edit((b) => ({ ...b, ...patch }));
  return (
    <form
      className="sl-pos-body sl-pay"
      data-testid="sl-pay"
      onSubmit={(e) => {
        e.preventDefault();
        void complete();
      }}
    >
      <p className="sl-pay-total" data-testid="sl-pay-total">
        {t('ss_total')} <strong className="money">{quote.totalText}</strong>
      </p>
      <fieldset className="sl-buyer">
        <legend>{t('ss_buyer')}</legend>
        <TextField label={t('ss_buyer_name')} value={bill.customer ?? ''} onChange={(v) => set({ customer: v })} testId="sl-buyer-name" autoComplete="off" data-autofocus />
        <TextField label={t('ss_buyer_phone')} value={bill.custPhone ?? ''} onChange={(v) => set({ custPhone: v })} testId="sl-buyer-phone" inputMode="tel" type="tel" />
        <TextField label={t('ss_buyer_email')} value={bill.custEmail ?? ''} onChange={(v) => set({ custEmail: v })} testId="sl-buyer-email" inputMode="email" type="email" />
        {buyerTyped && <p className="field-hint">{t('ss_saved_to_crm')}</p>}
      </fieldset>
      <Choice<SaleMode>
        label={t('ss_mode')}
        items={SALE_MODES.map((m) => ({ key: m, label: t(`ss_mode_${m}`) }))}
        selected={mode}
        // Choosing Credit starts unpaid: the box is for a credit paid on the spot.
        onSelect={(m) => set(m === 'credit' ? { mode: m, collected: false } : { mode: m, collected: true })}
        testId="sl-mode"
      />
      {mode === 'credit' && (
        <label className="sl-check">
          <input type="checkbox" checked={bill.collected === true} onChange={(e) => set({ collected: e.target.checked })} data-testid="sl-paid-now" />
          {t('ss_paid_now')}
        </label>
      )}
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
      <div className="sl-pos-foot">
        <Button type="submit" variant="primary" disabled={busy || !quote.canSave} data-testid="sl-complete">
          {t('ss_complete', { total: quote.totalText })}
        </Button>
      </div>
    </form>
  );
}
