import { forwardRef } from 'react';

import type { ReceiptView } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { UpiQr } from '../../settings/business/UpiQr';

interface Props {
  view: ReceiptView;
}

// The receipt as a 340 px card on white, the same whichever look the screen
// has: it is what the customer gets as a picture.
export const ReceiptCard = forwardRef<HTMLDivElement, Props>(function ReceiptCard({ view }, ref) {
  const t = useT();
  const qr = view.qr;
  return (
    <div className="receipt-card" ref={ref} data-testid="receipt-card">
      <div className="receipt-head">
        <strong className="receipt-name">{view.heading}</strong>
        {view.contact && <span>{view.contact}</span>}
        <span>{view.headingLine}</span>
      </div>
      <hr />
      <Row label={t('rc_date')} value={view.time ? `${view.date} ${view.time}` : view.date} />
      <Row label={t(view.customerLabel === 'client' ? 'rc_client' : 'rc_customer')} value={view.customer} />
      <Row label={t('rc_payment')} value={view.payment} />
      {view.note && <Row label={t('rc_note')} value={view.note} />}
      {view.lines.length > 0 && (
        <>
          <hr />
          {view.lines.map((line, i) => (
            <Row key={i} label={`${line.name} × ${line.qty}`} value={line.amount} />
          ))}
        </>
      )}
      {view.lines.length === 0 && view.qty && <p>{t('rc_qty_only', { qty: view.qty })}</p>}
      <hr />
      <Row label={t('rc_total')} value={view.total} total />
      {qr && (
        <div className="receipt-qr">
          {qr.kind === 'upi' ? (
            <UpiQr payload={qr.payload} size={140} label={t('rc_qr_label')} />
          ) : (
            <img src={qr.src} width={120} height={120} alt={t('rc_qr_label')} data-testid="receipt-qr-picture" />
          )}
          <span>{qr.upiId ? `${t('rc_scan_to_pay')} · ${qr.upiId}` : t('rc_scan_to_pay')}</span>
        </div>
      )}
      {view.footer && (
        <>
          <hr />
          <p className="receipt-footer">{view.footer}</p>
        </>
      )}
    </div>
  );
});

function Row({ label, value, total }: { label: string; value: string; total?: boolean }) {
  return (
    <div className={`receipt-row${total ? ' receipt-total' : ''}`}>
      <span>{label}</span>
      <span className="tabular">{value}</span>
    </div>
  );
}
