import { Minus, Plus, ScanLine } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { Bill, BillQuote, QuotedLine, RecipeShortage, SaleMode } from '../../lib/contract/index.gen';
import { useOp } from '../../lib/useCore';
import { Dialog } from '../../shell/Dialog';
import { useSay, useT } from '../../shell/i18n';
import { useShortcut } from '../../shell/shortcuts/ShortcutProvider';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { DecimalField } from '../../ui/Field';
import { SelectField } from '../../ui/SelectField';
import { TextField } from '../../ui/TextField';
import { freshBill, printAfterSave, saleStamp, SALE_MODES, setPrintAfterSave } from './model';
import { LookupPanel } from './scan/LookupPanel';
import { withLine } from './scan/ScanLines';
import { useBill } from './useBill';

interface Props {
  sellsOnlyServices: boolean;
  onClose: () => void;
  // Called with the new sale's id when the receipt is to be shown.
  onSaved: (saleId: string, printNow: boolean) => void;
}

let manualKeys = 0;

// "New sale": a bill put together by picking items, scanning codes or typing
// lines by hand, saved in one go.
export function QuickSaleDialog({ sellsOnlyServices, onClose, onSaved }: Props) {
  const t = useT();
  const { say } = useSay();
  const state = useBill(() => freshBill('cash'));
  const { bill, quote, edit, pick } = state;
  const [today, setToday] = useState('');
  const [printAfter, setPrintAfter] = useState(printAfterSave);
  const [short, setShort] = useState<RecipeShortage[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    void saleStamp().then((s) => {
      setToday(s.date);
      edit((b) => ({ ...b, date: b.date ?? s.date, time: b.time ?? s.time }));
    });
  }, [edit]);

  const save = async (force: boolean) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      const q: BillQuote = await call('quoteSale', await state.settled());
      if (!q.sale || !q.canSave) return;
      if (q.recipesShort.length && !force) {
        setShort(q.recipesShort);
        return;
      }
      const id = await call('addSale', q.sale, { overStock: q.overStock.length > 0, recipesShort: force });
      onSaved(id, printAfter);
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  useShortcut('form.save', () => void save(false));

  const set = (patch: Partial<Bill>) => edit((b) => ({ ...b, ...patch }));
  const addManual = () => edit((b) => ({ ...b, lines: [...b.lines, { key: `manual-${++manualKeys}`, name: '', qty: 1, price: null }] }));

  if (short) {
    return <ShortDialog short={short} onBack={() => setShort(null)} onForce={() => void save(true)} />;
  }
  return (
    <Dialog title={t('ss_new_sale')} onClose={onClose} className="sl-quick" testId="sl-quick">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void save(false);
        }}
      >
        <div className="sl-dialog-body">
          <div className="sl-quick-when">
            <TextField label={t('ss_date')} type="date" value={bill.date ?? ''} max={today || undefined} onChange={(v) => set({ date: v })} testId="sl-quick-date" />
            <TextField label={t('ss_time')} type="time" value={bill.time ?? ''} onChange={(v) => set({ time: v })} testId="sl-quick-time" />
          </div>
          <TextField label={t('ss_customer')} value={bill.customer ?? ''} placeholder={t('ss_walk_in')} onChange={(v) => set({ customer: v })} testId="sl-quick-customer" />
          {!sellsOnlyServices && <ItemPicker onPick={(productId) => void pick({ productId })} />}
          {!sellsOnlyServices && <DialogScan pick={pick} />}
          {/* The text carries its own plus. */}
          <Button variant="ghost" onClick={addManual} data-testid="sl-quick-manual">
            {sellsOnlyServices ? t('ss_add_manual_line') : t('ss_manual')}
          </Button>
          {quote && quote.lines.length > 0 && <QuickLines lines={quote.lines} edit={edit} />}
          {quote && (
            <p className="sl-quick-total" data-testid="sl-quick-total">
              <span>
                {t('ss_total')} <strong className="money">{quote.totalText}</strong>
              </span>
              <span className="muted">
                {t('ss_profit')} <span className="money">{quote.profitText}</span>
              </span>
            </p>
          )}
          <Choice<SaleMode>
            label={t('ss_mode')}
            items={SALE_MODES.map((m) => ({ key: m, label: t(`ss_mode_${m}`) }))}
            selected={bill.mode ?? 'cash'}
            onSelect={(m) => set({ mode: m, collected: m !== 'credit' })}
            testId="sl-quick-mode"
          />
          <label className="sl-check">
            <input
              type="checkbox"
              checked={printAfter}
              onChange={(e) => {
                setPrintAfter(e.target.checked);
                setPrintAfterSave(e.target.checked);
              }}
            />
            {t('ss_print_after')}
          </label>
          {quote?.warning && (
            <p className="sl-warning" role="alert" data-testid="sl-quick-warning">
              {say(quote.warning, '')}
            </p>
          )}
          {error && (
            <p className="field-error" role="alert">
              {error}
            </p>
          )}
        </div>
        <div className="sl-dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            {t('nav_cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={busy || !quote?.canSave} data-testid="sl-quick-save">
            {quote ? say(quote.saveLabel, '') : t('ss_save_sale')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function ItemPicker({ onPick }: { onPick: (productId: string) => void }) {
  const t = useT();
  const { qty } = useSay();
  const rows = useOp('inventoryView', { status: 'all', sort: 'name', offset: 0, limit: 200 }).data?.rows ?? [];
  return (
    <SelectField
      label={t('ss_add_item_pick')}
      hideLabel
      value=""
      options={[
        { value: '', label: t('ss_add_item_pick') },
        ...rows.map((r) => ({ value: r.id, label: t('ss_pick_row', { name: r.name, price: r.priceText, stock: qty(r.stockText) }) })),
      ]}
      onChange={(id) => id && onPick(id)}
      testId="sl-quick-pick"
    />
  );
}

// A code typed or scanned into the dialog: an item in stock goes on the bill,
// any other code becomes a line to name, and the databases are asked about it.
function DialogScan({ pick }: { pick: ReturnType<typeof useBill>['pick'] }) {
  const t = useT();
  const [code, setCode] = useState('');
  const [lookup, setLookup] = useState<string | null>(null);
  const ref = useRef<HTMLInputElement>(null);
  const take = async () => {
    const text = code;
    if (!text.trim()) return;
    setCode('');
    const out = await pick({ code: text, from: 'dialog' });
    if (!out) setCode((typed) => (typed === '' ? text : typed));
    else if (out.lookup) setLookup(out.lookup);
  };
  return (
    <>
      <div className="sl-scan-form">
        <TextField
          ref={ref}
          label={t('ss_code')}
          hideLabel
          value={code}
          onChange={setCode}
          placeholder={t('ss_code_placeholder')}
          testId="sl-quick-code"
          onKeyDown={(e) => {
            // Enter here takes the code; it must not save the whole bill.
            if (e.key === 'Enter') {
              e.preventDefault();
              void take();
            }
          }}
        />
        <Button icon={<ScanLine size={16} aria-hidden="true" />} onClick={() => void take()}>
          {t('ss_add')}
        </Button>
      </div>
      {lookup && (
        <LookupPanel
          code={lookup}
          onAdd={(hit) => {
            setLookup(null);
            void pick({ code: hit.barcode, name: hit.name });
          }}
          onIgnore={() => setLookup(null)}
        />
      )}
    </>
  );
}

function QuickLines({ lines, edit }: { lines: readonly QuotedLine[]; edit: ReturnType<typeof useBill>['edit'] }) {
  const t = useT();
  const setQty = (key: string, qty: number) => edit((b) => withLine(b, key, (l) => ({ ...l, qty })));
  return (
    <ul className="sl-quick-lines" data-testid="sl-quick-lines">
      {lines.map((l) => (
        <li key={l.key} className="sl-quick-line" data-testid="sl-quick-line">
          {l.manual ? (
            <TextField label={t('ss_item_name')} hideLabel placeholder={t('ss_item_name')} value={l.name === 'Item' ? '' : l.name} onChange={(v) => edit((b) => withLine(b, l.key, (x) => ({ ...x, name: v })))} />
          ) : (
            <strong>{l.name}</strong>
          )}
          <span className="sl-stepper">
            <button type="button" className="icon-button" aria-label={t('ss_less', { name: l.name })} onClick={() => setQty(l.key, Math.max(l.minQty, l.qty - l.step))}>
              <Minus size={16} aria-hidden="true" />
            </button>
            <DecimalField label={t('ss_qty_of', { name: l.name })} hideLabel value={String(l.qty)} onChange={(v) => setQty(l.key, Number(v))} />
            <button type="button" className="icon-button" aria-label={t('ss_more', { name: l.name })} onClick={() => setQty(l.key, l.qty + l.step)}>
              <Plus size={16} aria-hidden="true" />
            </button>
          </span>
          {l.manual && (
            <DecimalField label={t('ss_price_of', { name: l.name })} hideLabel unit="₹" value={String(l.price)} onChange={(v) => edit((b) => withLine(b, l.key, (x) => ({ ...x, price: Number(v) })))} />
          )}
          <span className="money">{l.lineTotalText}</span>
        </li>
      ))}
    </ul>
  );
}

function ShortDialog({ short, onBack, onForce }: { short: readonly RecipeShortage[]; onBack: () => void; onForce: () => void }) {
  const t = useT();
  return (
    <Dialog title={t('ss_short_title')} onClose={onBack} testId="sl-short">
      <div className="sl-dialog-body">
        <p>{t('ss_short_text')}</p>
        <ul className="sl-detail-lines">
          {short.map((s, i) => (
            <li key={i}>
              <span>{t('ss_short_needs', { item: s.itemName, ingredient: s.ingredientName })}</span>
              <span>
                {s.have}/{s.need} {s.unit}
              </span>
            </li>
          ))}
        </ul>
      </div>
      <div className="sl-dialog-actions">
        <Button onClick={onBack}>{t('ss_back')}</Button>
        <Button variant="danger" onClick={onForce}>
          {t('ss_force_sale')}
        </Button>
      </div>
    </Dialog>
  );
}
