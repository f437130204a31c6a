import { FileMinus, Printer, Trash2 } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { printPage } from '../../lib/documents/print';
import { calendarDate } from '../../lib/format';
import { useOp } from '../../lib/useCore';
import { useLang, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';
import { EmptyState } from '../../ui/EmptyState';
import { useInrTexts, type CreditNoteRow } from './model';

// "Credit notes (sales returns)", newest first; deleting one undoes the return.
export function CreditNotesPanel({ say }: { say: (text: string) => void }) {
  const t = useT();
  const [lang] = useLang();
  const notes = useOp('creditNotesView').data;
  const [deleting, setDeleting] = useState<CreditNoteRow | null>(null);
  const texts = useInrTexts((notes ?? []).flatMap((n) => [n.refund, n.total]));
  if (!notes) return null;
  const remove = async (): Promise<string | null> => {
    if (!deleting) return null;
    try {
      await call('deleteCreditNote', deleting.id);
      say(t('kt_note_deleted', { no: deleting.no }));
      setDeleting(null);
      return null;
    } catch (err: unknown) {
      return errorText(err);
    }
  };
  return (
    <div className="kt-list" data-testid="kt-notes">
      <h2 className="kt-section-title">{t('kt_notes_title')}</h2>
      {notes.length === 0 ? (
        <EmptyState icon={<FileMinus size={28} strokeWidth={1.5} />} title={t('kt_notes_empty')} hint={t('kt_notes_empty_hint')} />
      ) : (
        <ul className="list-rows">
          {notes.map((n, i) => (
            <li key={n.id} className="list-row" data-testid="kt-note-row" data-id={n.id}>
              <span className="list-row-who">
                <strong>
                  {n.no} · {n.party}
                </strong>
                <span className="muted">
                  {calendarDate(n.date, lang)} · {t(n.itemCount === 1 ? 'kt_items_one' : 'kt_items_many', { n: n.itemCount })}
                  {n.refund > 0 && ` · ${t('kt_refunded', { amount: texts?.[i * 2] ?? '', mode: t(`kt_mode_${(n.refundMode ?? 'cash').toLowerCase()}`) })}`}
                </span>
                {n.reason && <span className="muted">{t('kt_reason_is', { reason: n.reason })}</span>}
              </span>
              <span className="money list-row-amount" data-testid="kt-note-total">
                {t('kt_minus', { amount: texts?.[i * 2 + 1] ?? '' })}
              </span>
              <Button
                variant="ghost"
                icon={<Printer size={16} aria-hidden="true" />}
                aria-label={t('kt_print_note', { no: n.no })}
                onClick={() => void call('creditNoteHTML', n.id, true).then(printPage, (err: unknown) => say(errorText(err)))}
                data-testid="kt-note-print"
              />
              <Button variant="ghost" icon={<Trash2 size={16} aria-hidden="true" />} aria-label={t('kt_delete_note', { no: n.no })} onClick={() => setDeleting(n)} data-testid="kt-note-delete" />
            </li>
          ))}
        </ul>
      )}
      {deleting && (
        <ConfirmDialog title={t('kt_delete_note', { no: deleting.no })} confirmLabel={t('kt_delete')} danger onConfirm={remove} onClose={() => setDeleting(null)} testId="kt-note-confirm">
          <p>{t('kt_delete_note_text')}</p>
        </ConfirmDialog>
      )}
    </div>
  );
}
