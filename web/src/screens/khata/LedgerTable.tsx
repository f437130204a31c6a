import { Undo2 } from 'lucide-react';

import { calendarDate } from '../../lib/format';
import { useLang, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { useInrTexts, type LedgerEntry } from './model';

interface Props {
  entries: readonly LedgerEntry[];
  // Opens the return of a bill's sale.
  onReturn: (saleId: string) => void;
}

// The dated khata: what was billed, what was paid, and the balance after each entry.
export function LedgerTable({ entries, onReturn }: Props) {
  const t = useT();
  const [lang] = useLang();
  const texts = useInrTexts(entries.flatMap((e) => [e.debit, e.credit, e.balance]));
  return (
    <div className="kt-table-wrap">
      <table className="kt-table" data-testid="kt-ledger">
        <thead>
          <tr>
            <th scope="col">{t('kt_col_date')}</th>
            <th scope="col">{t('kt_col_entry')}</th>
            <th scope="col" className="num">
              {t('kt_col_bill')}
            </th>
            <th scope="col" className="num">
              {t('kt_col_paid')}
            </th>
            <th scope="col" className="num">
              {t('kt_col_balance')}
            </th>
          </tr>
        </thead>
        <tbody>
          {entries.map((e, i) => (
            <tr key={i} data-testid="kt-ledger-row" data-kind={e.kind} className={e.kind === 'bounce' ? 'is-bounce' : undefined}>
              <td className="kt-date">{calendarDate(e.date, lang)}</td>
              <td>
                <span className="kt-entry">
                  {e.refText || e.ref}
                  {e.kind === 'bill' && e.saleId && (
                    <Button variant="ghost" className="kt-entry-action" icon={<Undo2 size={14} aria-hidden="true" />} onClick={() => onReturn(e.saleId!)} data-testid="kt-ledger-return">
                      {t('kt_return')}
                    </Button>
                  )}
                </span>
              </td>
              <td className="num money">{e.debit ? texts?.[i * 3] : ''}</td>
              <td className="num money" data-testid="kt-ledger-paid">
                {e.credit ? texts?.[i * 3 + 1] : ''}
              </td>
              <td className="num money" data-testid="kt-ledger-balance">
                {texts?.[i * 3 + 2]}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
