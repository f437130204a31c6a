import { Minus, Plus } from 'lucide-react';
import { useState } from 'react';

import type { Bill, BillLine, QuotedLine } from '../../../lib/contract/index.gen';
import { useSay, useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { DecimalField } from '../../../ui/Field';

interface Props {
  lines: readonly QuotedLine[];
  edit: (change: (b: Bill) => Bill) => void;
  onPriced: (price: string) => void;
}

// The line of the bill with the screen key `key`, changed.
export function withLine(bill: Bill, key: string, change: (l: BillLine) => BillLine | null): Bill {
  const lines: BillLine[] = [];
  for (const l of bill.lines) {
    if (l.key !== key) lines.push(l);
    else {
      const next = change(l);
      if (next) lines.push(next);
    }
  }
  return { ...bill, lines };
}

// The lines of a Scan & sell bill as the core quoted them: each with its
// sum in words, − and + (− at the smallest quantity takes the line off), the
// pack switch where the item comes in packs, and a price box for a line
// that is not a stocked item.
export function ScanLines({ lines, edit, onPriced }: Props) {
  const t = useT();
  const { say, unit, qty } = useSay();
  return (
    <ul className="sl-lines" data-testid="sl-lines">
      {lines.map((l) => (
        <li key={l.key} className="sl-line" data-testid="sl-line" data-key={l.key}>
          <div className="sl-line-main">
            <strong className="sl-line-name">{l.name}</strong>
            <span className="sl-line-sum" data-testid="sl-line-sum">
              {say(l.text, `${l.unitPriceText} × ${l.qty} = ${l.lineTotalText}`)}
            </span>
            {l.packSize > 1 && l.productId && (
              <button
                type="button"
                className="link-button sl-pack"
                data-testid="sl-pack"
                onClick={() => edit((b) => withLine(b, l.key, (x) => ({ ...x, byPack: !l.byPack })))}
              >
                {l.byPack ? t('ss_by_piece') : t('ss_by_pack', { unit: unit(l.packUnit ?? ''), size: l.packSize })}
              </button>
            )}
            {l.manual && <LinePrice line={l} edit={edit} onPriced={onPriced} />}
          </div>
          <div className="sl-stepper">
            <button
              type="button"
              className="icon-button"
              aria-label={t('ss_less', { name: l.name })}
              onClick={() => edit((b) => withLine(b, l.key, (x) => (x.qty - l.step < l.minQty ? null : { ...x, qty: x.qty - l.step })))}
            >
              <Minus size={16} aria-hidden="true" />
            </button>
            <span className="sl-qty" data-testid="sl-qty">
              {qty(l.qtyText)}
            </span>
            <button
              type="button"
              className="icon-button"
              aria-label={t('ss_more', { name: l.name })}
              onClick={() => edit((b) => withLine(b, l.key, (x) => ({ ...x, qty: x.qty + l.step })))}
            >
              <Plus size={16} aria-hidden="true" />
            </button>
          </div>
        </li>
      ))}
    </ul>
  );
}

function LinePrice({ line, edit, onPriced }: { line: QuotedLine; edit: Props['edit']; onPriced: Props['onPriced'] }) {
  const t = useT();
  const [typed, setTyped] = useState('');
  return (
    <form
      className="sl-line-price"
      onSubmit={(e) => {
        e.preventDefault();
        if (!typed) return;
        edit((b) => withLine(b, line.key, (x) => ({ ...x, price: Number(typed) })));
        onPriced(typed);
        setTyped('');
      }}
    >
      <DecimalField label={t('ss_set_price_of', { name: line.name })} hideLabel value={typed} onChange={setTyped} unit="₹" placeholder={t('ss_set_price')} testId="sl-line-price" />
      <Button type="submit" variant="ghost">
        {t('ss_set_price')}
      </Button>
    </form>
  );
}
