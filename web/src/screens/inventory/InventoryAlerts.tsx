import { CalendarX2, TriangleAlert } from 'lucide-react';

import type { InventoryStatus, InventoryView } from '../../lib/contract/index.gen';
import { type Translate, useSay } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';

interface Props {
  t: Translate;
  view: InventoryView;
  onShow: (status: InventoryStatus) => void;
  onItem: (id: string) => void;
}

// Warnings above the list: items at or below their reorder level, and
// batches that have expired or expire soon. The counts are the core's.
export function InventoryAlerts({ t, view, onShow, onItem }: Props) {
  const { qty } = useSay();
  const a = view.alerts;
  const stockAlert = a.out > 0 || a.low > 0;
  const expiryAlert = a.expired > 0 || a.expiring > 0;
  if (!stockAlert && !expiryAlert) return null;
  return (
    <div className="iv-alerts">
      {stockAlert && (
        <div className="iv-alert" role="status" data-testid="iv-stock-alert">
          <TriangleAlert size={18} aria-hidden="true" className="iv-alert-icon" />
          <div className="iv-alert-text">
            <p className="iv-alert-links">
              {a.out > 0 && (
                <button type="button" className="link-button" onClick={() => onShow('out')}>
                  {t('iv_alert_out', { n: a.out })}
                </button>
              )}
              {a.low > 0 && (
                <button type="button" className="link-button" onClick={() => onShow('low')}>
                  {t('iv_alert_low', { n: a.low })}
                </button>
              )}
            </p>
            <p className="muted">{a.low > 0 && a.blockedCost > 0 ? t('iv_alert_blocked', { amount: a.blockedCostText }) : t('iv_alert_reorder')}</p>
          </div>
        </div>
      )}
      {expiryAlert && (
        <div className="iv-alert is-expiry" role="status" data-testid="iv-expiry-alert">
          <CalendarX2 size={18} aria-hidden="true" className="iv-alert-icon" />
          <div className="iv-alert-text">
            <p>
              {a.expired > 0 && <strong>{t(a.expired === 1 ? 'iv_expired_one' : 'iv_expired', { n: a.expired })}</strong>}
              {a.expired > 0 && a.expiring > 0 && ' · '}
              {a.expiring > 0 && <span>{t('iv_expiring', { n: a.expiring })}</span>}
              <span className="muted"> · {t('iv_expiry_value', { amount: a.expiryValueText })}</span>
            </p>
            <ul className="iv-expiry-list">
              {a.batches.map((b) => (
                <li key={`${b.itemId}\u0000${b.no}`}>
                  <button type="button" className="link-button" onClick={() => onItem(b.itemId)}>
                    {b.name}
                  </button>
                  <span className="muted">
                    {` · ${t('iv_batch_no', { no: b.no })} · ${t('iv_batch_exp', { exp: b.exp })} · ${qty(b.qtyText)} `}
                  </span>
                  {b.expired && <Badge tone="danger">{t('dt_expired')}</Badge>}
                </li>
              ))}
            </ul>
          </div>
        </div>
      )}
    </div>
  );
}
