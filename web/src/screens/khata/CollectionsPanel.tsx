import { CalendarClock, MessageCircle, Phone } from 'lucide-react';

import { call, errorText } from '../../lib/api';
import { calendarDate } from '../../lib/format';
import { useLang, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { useInrTexts, type CollectionRow, type KhataView } from './model';

interface Props {
  view: KhataView | undefined;
  onOpen: (key: string) => void;
  say: (text: string) => void;
}

// Parties whose udhar is late, due today or due within the week, in the
// order the core chases them: most days late first.
export function CollectionsPanel({ view, onOpen, say }: Props) {
  const t = useT();
  const c = view?.collections;
  const rows = c?.rows ?? [];
  const texts = useInrTexts([c?.late ?? 0, c?.dueToday ?? 0, ...rows.flatMap((r) => [r.late, r.dueToday, r.nextDueAmount, r.due])]);
  if (!c) return null;
  if (rows.length === 0) {
    return <EmptyState icon={<CalendarClock size={28} strokeWidth={1.5} />} title={t('kt_coll_empty')} hint={t('kt_coll_empty_hint')} testId="kt-coll-empty" />;
  }
  const head = [c.late > 0 ? t('kt_coll_late', { amount: texts?.[0] ?? '' }) : '', c.dueToday > 0 ? t('kt_coll_today', { amount: texts?.[1] ?? '' }) : '']
    .filter(Boolean)
    .join(' · ');
  const remind = async (r: CollectionRow) => {
    try {
      const sent = await call('remindParty', r.key);
      window.open(sent.link, '_blank', 'noopener');
    } catch (err: unknown) {
      say(errorText(err));
    }
  };
  return (
    <div className="kt-list" data-testid="kt-collections">
      <p className="kt-coll-head" data-testid="kt-coll-head">
        {head || t('kt_coll_week_only')}
      </p>
      <ul className="list-rows">
        {rows.map((r, i) => {
          const at = 2 + i * 4;
          return (
            <li key={r.key} className="list-row kt-coll-row" data-testid="kt-coll-row" data-key={r.key}>
              <button type="button" className="list-row-who link-like" onClick={() => onOpen(r.key)}>
                <strong>{r.name}</strong>
                <span className={r.late > 0 ? 'kt-late' : 'muted'}>
                  <WhenDue row={r} late={texts?.[at]} today={texts?.[at + 1]} next={texts?.[at + 2]} />
                </span>
                <span className="muted">
                  {t('kt_total_due', { sum: texts?.[at + 3] ?? '' })}
                  <Reminded row={r} />
                </span>
              </button>
              <span className="list-row-actions">
                {r.phone ? (
                  <Button variant={r.remindedToday ? 'ghost' : 'secondary'} icon={<MessageCircle size={16} aria-hidden="true" />} onClick={() => void remind(r)} data-testid="kt-remind">
                    {r.remindedToday ? t('kt_sent') : t('kt_remind')}
                  </Button>
                ) : (
                  <Button variant="ghost" icon={<Phone size={16} aria-hidden="true" />} onClick={() => onOpen(r.key)} data-testid="kt-add-phone">
                    {t('kt_add_phone')}
                  </Button>
                )}
              </span>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

function WhenDue({ row, late, today, next }: { row: CollectionRow; late?: string; today?: string; next?: string }) {
  const t = useT();
  const [lang] = useLang();
  if (row.late > 0) return <>{t(row.lateDays === 1 ? 'kt_late_day' : 'kt_late_days', { amount: late ?? '', n: row.lateDays })}</>;
  if (row.dueToday > 0) return <>{t('kt_due_today', { amount: today ?? '' })}</>;
  return <>{t('kt_due_on', { amount: next ?? '', date: calendarDate(row.nextDue ?? '', lang) })}</>;
}

function Reminded({ row }: { row: CollectionRow }) {
  const t = useT();
  const [lang] = useLang();
  if (row.remindedToday) return <>{t('kt_reminded_today')}</>;
  if (row.remindedAt) return <>{t('kt_reminded_on', { date: calendarDate(row.remindedAt, lang) })}</>;
  return null;
}
