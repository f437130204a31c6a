import './khata.css';

import { useEffect, useRef, useState, type KeyboardEvent } from 'react';

import { call, errorText } from '../../lib/api';
import { useCoreQuery, useOp } from '../../lib/useCore';
import { Dialog } from '../../shell/Dialog';
import { useSay, useT } from '../../shell/i18n';
import { useShortcut, useShortcuts } from '../../shell/shortcuts/ShortcutProvider';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { decimalText } from '../../ui/Field';
import { TextField } from '../../ui/TextField';
import { PAY_MODES, useInrTexts, type PayMode, type ReturnAgainst, type ReturnRequest } from './model';

interface Props {
  against: ReturnAgainst;
  onClose: () => void;
  // Called with the sentence to show once the credit note is saved.
  onSaved: (text: string) => void;
}

// "Return / credit note": how much of each sold line came back; the core
// cuts each to what may still be returned and says what comes off the udhar
// and what is paid back.
export function ReturnDialog({ against, onClose, onSaved }: Props) {
  const t = useT();
  const { unit } = useSay();
  const view = useOp('returnView', against);
  const [qty, setQty] = useState<Record<number, string>>({});
  const [restock, setRestock] = useState(true);
  const [refundMode, setRefundMode] = useState<PayMode>('cash');
  const [reason, setReason] = useState('');
  const [date, setDate] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const saveKey = useShortcuts().comboFor('form.save');
  const qtyRefs = useRef(new Map<number, HTMLInputElement>());
  const reasonRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void call('todayISO').then((d) => setDate((old) => old || d));
  }, []);

  const request: ReturnRequest = {
    ...against,
    lines: Object.entries(qty)
      .filter(([, q]) => q !== '')
      .map(([index, q]) => ({ index: Number(index), qty: q })),
    restock,
    refundMode,
    reason: reason.trim() || undefined,
    date: date || undefined,
  };
  const requestKey = JSON.stringify(request);
  const quote = useCoreQuery(() => call('quoteReturn', request), [requestKey]).data;
  const texts = useInrTexts(quote ? [quote.value, quote.offUdhar, quote.payBack] : []);

  const save = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      const id = await call('addCreditNote', request);
      if (!id) {
        setError(t('kt_return_nothing'));
        return;
      }
      onSaved(t('kt_return_saved', { amount: texts?.[0] ?? '' }));
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  useShortcut('form.save', () => void save());

  const v = view.data;
  if (v === undefined) {
    return view.error ? (
      <Dialog title={t('kt_return_title', { ref: t('kt_return_sale') })} onClose={onClose}>
        <p className="field-error kt-dialog-body" role="alert">
          {view.error}
        </p>
      </Dialog>
    ) : null;
  }
  const lines = v.lines;
  const nextAfter = (i: number) => (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    const next = lines[i + 1];
    (next ? qtyRefs.current.get(next.index) : reasonRef.current)?.focus();
  };
  const fillAll = () => setQty(Object.fromEntries(lines.map((l) => [l.index, String(l.canReturn)])));
  const customer = v.customer;
  return (
    <Dialog title={t('kt_return_title', { ref: v.title.invoiceNo || t('kt_return_sale') })} onClose={onClose} className="kt-dialog kt-return" testId="kt-return">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div className="kt-dialog-body">
          <div className="kt-table-wrap">
            <table className="kt-table">
              <thead>
                <tr>
                  <th scope="col">{t('kt_col_item')}</th>
                  <th scope="col" className="num">
                    {t('kt_col_sold')}
                  </th>
                  <th scope="col" className="num">
                    {t('kt_col_can_return')}
                  </th>
                  <th scope="col" className="num">
                    {t('kt_col_return')}
                  </th>
                </tr>
              </thead>
              <tbody>
                {lines.map((l, i) => (
                  <tr key={l.index} data-testid="kt-return-line">
                    <td>{l.name}</td>
                    <td className="num">
                      {l.sold} {unit(l.unit)}
                    </td>
                    <td className="num" data-testid="kt-can-return">
                      {l.canReturn} {unit(l.unit)}
                    </td>
                    <td className="num">
                      <input
                        ref={(el) => {
                          if (el) qtyRefs.current.set(l.index, el);
                          else qtyRefs.current.delete(l.index);
                        }}
                        className="kt-qty"
                        inputMode="decimal"
                        autoComplete="off"
                        aria-label={t('kt_return_qty', { name: l.name })}
                        value={qty[l.index] ?? ''}
                        placeholder="0"
                        disabled={l.canReturn <= 0}
                        data-autofocus={i === 0 ? true : undefined}
                        onChange={(e) => setQty((q) => ({ ...q, [l.index]: decimalText(e.target.value) }))}
                        onKeyDown={nextAfter(i)}
                        data-testid="kt-return-qty"
                      />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <div>
            <Button variant="ghost" onClick={fillAll} data-testid="kt-return-all">
              {t('kt_return_all')}
            </Button>
          </div>
          {quote?.overLimit && (
            <p className="kt-warning" role="alert" data-testid="kt-over-limit">
              {t('kt_over_limit')}
            </p>
          )}
          <dl className="figures" data-testid="kt-return-figures">
            <div className="figure-row is-total">
              <dt>{t('kt_return_value')}</dt>
              <dd className="money" data-testid="kt-return-value">
                {texts?.[0]}
              </dd>
            </div>
            <div className="figure-row">
              <dt>{t('kt_off_udhar', { customer })}</dt>
              <dd className="money" data-testid="kt-off-udhar">
                {texts?.[1]}
              </dd>
            </div>
            <div className="figure-row">
              <dt>{t('kt_pay_back')}</dt>
              <dd className="money" data-testid="kt-pay-back">
                {texts?.[2]}
              </dd>
            </div>
          </dl>
          {quote && quote.payBack > 0 && (
            <Choice<PayMode> label={t('kt_refund_mode')} items={PAY_MODES.map((m) => ({ key: m, label: t(`kt_mode_${m}`) }))} selected={refundMode} onSelect={setRefundMode} testId="kt-refund-mode" />
          )}
          <label className="kt-check">
            <input type="checkbox" checked={restock} onChange={(e) => setRestock(e.target.checked)} data-testid="kt-restock" />
            {t('kt_restock')} <span className="muted">{t('kt_restock_hint')}</span>
          </label>
          <div className="kt-receive-row">
            <TextField ref={reasonRef} label={t('kt_reason')} value={reason} onChange={setReason} testId="kt-return-reason" />
            <TextField label={t('kt_date')} type="date" value={date} onChange={setDate} testId="kt-return-date" />
          </div>
          {error && (
            <p className="field-error" role="alert">
              {error}
            </p>
          )}
        </div>
        <div className="kt-dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            {t('nav_cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={busy} hint={saveKey || undefined} data-testid="kt-return-save">
            {t('kt_return_save', { amount: texts?.[0] ?? '' })}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
