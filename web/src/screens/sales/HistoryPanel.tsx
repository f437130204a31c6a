import type { SalesView } from '../../lib/contract/index.gen';
import { calendarDate } from '../../lib/format';
import { useLang, useSay, useT } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { EmptyState } from '../../ui/EmptyState';

interface Props {
  view: SalesView | undefined;
  onOpen: (id: string) => void;
}

const BADGE_TONE = { credit: 'warn', upi: 'accent', cash: 'neutral' } as const;

// The latest product sales, newest first; a row opens the sale.
export function HistoryPanel({ view, onOpen }: Props) {
  const t = useT();
  const { say } = useSay();
  const [lang] = useLang();
  if (!view) return null;
  return (
    <div className="sl-panel" data-testid="sl-history">
      <p className="muted">{say(view.heading, `${view.sumText} product sales recorded.`)}</p>
      {view.rows.length === 0 ? (
        <EmptyState title={t('ss_history_empty')} />
      ) : (
        <ul className="list-rows">
          {view.rows.map((r) => (
            <li key={r.id}>
              <button type="button" className="list-row" onClick={() => onOpen(r.id)} data-testid="sl-sale-row" data-id={r.id}>
                <span className="list-row-who">
                  <strong>{r.customer}</strong>
                  <span className="muted">
                    {t('ss_row_qty', { qty: r.qty })} · {calendarDate(r.date, lang)} {r.time} · {t('ss_row_profit', { profit: r.profitText })}
                  </span>
                </span>
                <span className="list-row-badges">
                  <Badge tone={BADGE_TONE[r.badge]}>{t(`ss_mode_${r.badge}`)}</Badge>
                  {r.paid && <Badge tone="ok">{t('ss_paid')}</Badge>}
                  {r.returnedText && <Badge tone="danger">{t('ss_returned', { amount: r.returnedText })}</Badge>}
                </span>
                <span className="money list-row-amount">{r.amountText}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
