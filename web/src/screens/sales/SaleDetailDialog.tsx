import { Receipt, Trash2, Undo2 } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { calendarDate } from '../../lib/format';
import { useOp } from '../../lib/useCore';
import { Dialog } from '../../shell/Dialog';
import { useLang, useSay, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';
import { ReturnDialog } from '../khata/ReturnDialog';

interface Props {
  id: string;
  onClose: () => void;
  onReceipt: (() => void) | null;
  say: (text: string) => void;
}

// One sale opened: what was sold, what it cost and earned, how it was paid,
// and deleting it (after asking: its stock goes back to the shelf).
export function SaleDetailDialog({ id, onClose, onReceipt, say: tell }: Props) {
  const t = useT();
  const { say } = useSay();
  const [lang] = useLang();
  const detail = useOp('saleDetail', id).data;
  const [asking, setAsking] = useState(false);
  const [returning, setReturning] = useState(false);
  if (detail === undefined) return null;
  if (detail === null) {
    return (
      <Dialog title={t('ss_sale')} onClose={onClose}>
        <p className="sl-dialog-body">{t('ss_sale_gone')}</p>
      </Dialog>
    );
  }
  const { sale, credit } = detail;
  const remove = async (): Promise<string | null> => {
    try {
      await call('deleteSale', id);
      tell(t('ss_deleted', { id: detail.shortId }));
      onClose();
      return null;
    } catch (err: unknown) {
      return errorText(err);
    }
  };
  if (returning) {
    return (
      <ReturnDialog
        against={{ saleId: id }}
        onClose={() => setReturning(false)}
        onSaved={(text) => {
          tell(text);
          onClose();
        }}
      />
    );
  }
  if (asking) {
    return (
      <ConfirmDialog
        title={t('ss_delete_title', { id: detail.shortId })}
        confirmLabel={t('ss_delete')}
        danger
        onConfirm={remove}
        onClose={() => setAsking(false)}
        testId="sl-delete-confirm"
      >
        <p>{t('ss_delete_text', { amount: detail.amountText, customer: sale.customer })}</p>
      </ConfirmDialog>
    );
  }
  const refusal = detail.deleteRefusal ? say(detail.deleteRefusal, '') : null;
  return (
    <Dialog title={t('ss_sale_title', { id: detail.shortId })} onClose={onClose} testId="sl-detail">
      <div className="sl-dialog-body">
        <ul className="sl-detail-lines" data-testid="sl-detail-lines">
          {detail.lines.map((l, i) => (
            <li key={i}>
              <span>
                {l.said ? say(l.said, l.name) : l.name} × {l.qty}
              </span>
              <span className="money">{l.amountText}</span>
            </li>
          ))}
        </ul>
        <dl className="sl-detail-facts">
          <dt>{t('ss_amount')}</dt>
          <dd className="money" data-testid="sl-detail-amount">
            {detail.amountText}
          </dd>
          <dt>{t('ss_cost')}</dt>
          <dd className="money">{detail.costText}</dd>
          <dt>{t('ss_profit')}</dt>
          <dd className="money">{detail.profitText}</dd>
          <dt>{t('ss_when')}</dt>
          <dd>
            {calendarDate(sale.date, lang)} {sale.time}
          </dd>
          <dt>{t('ss_mode')}</dt>
          <dd>{t(`ss_mode_${detail.badge}`)}</dd>
          {sale.note && (
            <>
              <dt>{t('ss_note')}</dt>
              <dd>{sale.note}</dd>
            </>
          )}
          {credit && (
            <>
              <dt>{t('ss_status')}</dt>
              <dd data-testid="sl-detail-status">
                {credit.collected
                  ? t('ss_collected_on', { date: calendarDate(credit.collectedDate ?? '', lang), mode: credit.collectedMode ? t(`ss_via_${credit.collectedMode.toLowerCase()}`) : '' })
                  : t('ss_pending', { balance: credit.balanceText })}
              </dd>
            </>
          )}
        </dl>
        {refusal && <p className="field-hint">{refusal}</p>}
      </div>
      <div className="sl-dialog-actions">
        <Button variant="danger" icon={<Trash2 size={16} aria-hidden="true" />} disabled={Boolean(refusal)} onClick={() => setAsking(true)} data-testid="sl-delete">
          {t('ss_delete')}
        </Button>
        <Button icon={<Undo2 size={16} aria-hidden="true" />} onClick={() => setReturning(true)} data-testid="sl-return">
          {t('kt_return')}
        </Button>
        {onReceipt && (
          <Button variant="primary" icon={<Receipt size={16} aria-hidden="true" />} onClick={onReceipt} data-testid="sl-receipt">
            {t('ss_receipt')}
          </Button>
        )}
      </div>
    </Dialog>
  );
}
