import { CircleCheck, Receipt } from 'lucide-react';

import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';

export interface Finished {
  saleId: string;
  totalText: string;
  modeKey: string;
  paidCredit: boolean;
  buyerTyped: boolean;
}

interface Props {
  finished: Finished;
  onClose: () => void;
  onNext: () => void;
  // Null while receipts cannot be shown.
  onReceipt: (() => void) | null;
}

export function DoneStep({ finished, onClose, onNext, onReceipt }: Props) {
  const t = useT();
  return (
    <div className="sl-pos-body sl-done" data-testid="sl-done">
      <CircleCheck size={48} className="sl-done-icon" aria-hidden="true" />
      <h3 className="sl-done-title">{t('ss_payment_taken')}</h3>
      <p className="sl-done-sum" data-testid="sl-done-sum">
        {finished.totalText} · {t(finished.modeKey)}
        {finished.paidCredit && ` · ${t('ss_paid')}`}
      </p>
      <p className="muted">
        {t('ss_saved_history')}
        {finished.buyerTyped && ` · ${t('ss_customer_added')}`}
      </p>
      <div className="sl-done-actions">
        <Button onClick={onClose} data-testid="sl-done-close">
          {t('ss_done')}
        </Button>
        <Button variant="primary" onClick={onNext} data-testid="sl-scan-next" data-autofocus autoFocus>
          {t('ss_scan_next')}
        </Button>
        {onReceipt && (
          <Button icon={<Receipt size={16} aria-hidden="true" />} onClick={onReceipt} data-testid="sl-done-receipt">
            {t('ss_view_receipt')}
          </Button>
        )}
      </div>
    </div>
  );
}
