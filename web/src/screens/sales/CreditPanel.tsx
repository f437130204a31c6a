import { MessageCircle } from 'lucide-react';

import { call, errorText } from '../../lib/api';
import type { CreditView } from '../../lib/contract/index.gen';
import { calendarDate } from '../../lib/format';
import { useLang, useSay, useT } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';

interface Props {
  view: CreditView | undefined;
  onCollect: (id: string) => void;
  onOpen: (id: string) => void;
  say: (text: string) => void;
}

// Sales still owed: who, since when, whether they were reminded, and the balance.
export function CreditPanel({ view, onCollect, onOpen, say: tell }: Props) {
  const t = useT();
  const { say } = useSay();
  const [lang] = useLang();
  if (!view) return null;
  const remind = async (id: string) => {
    try {
      const r = await call('remindCredit', id);
      if (r) window.open(r.link, '_blank', 'noopener');
    } catch (err: unknown) {
      tell(errorText(err));
    }
  };
  return (
    <div className="sl-panel" data-testid="sl-credit">
      <p className="muted">{say(view.heading, `${view.totalText} outstanding across ${view.count} credits.`)}</p>
      <p className="field-hint">{t('ss_credit_tip')}</p>
      {view.rows.length === 0 ? (
        <EmptyState title={t('ss_credit_empty')} />
      ) : (
        <ul className="list-rows">
          {view.rows.map((r) => (
            <li key={r.id} className="list-row sl-credit-row" data-testid="sl-credit-row" data-id={r.id}>
              <button type="button" className="list-row-who link-like" onClick={() => onOpen(r.id)}>
                <strong>{r.customer}</strong>
                <span className="muted">
                  {calendarDate(r.date, lang)} {r.time} · <Badge tone={r.reminded ? 'ok' : 'neutral'}>{t(r.reminded ? 'ss_reminded' : 'ss_not_reminded')}</Badge>
                </span>
              </button>
              <span className="money list-row-amount">{r.balanceText}</span>
              <span className="list-row-actions">
                <Button variant="ghost" icon={<MessageCircle size={16} aria-hidden="true" />} onClick={() => void remind(r.id)} data-testid="sl-remind">
                  {t('ss_remind')}
                </Button>
                <Button variant="secondary" onClick={() => onCollect(r.id)} data-testid="sl-collect">
                  {t('ss_mark_collected')}
                </Button>
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
