import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { useOp } from '../../lib/useCore';
import { Dialog } from '../../shell/Dialog';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';

const VIA = ['Cash', 'UPI', 'Bank'] as const;
type Via = (typeof VIA)[number];

interface Props {
  id: string;
  onClose: () => void;
  say: (text: string) => void;
}

// "Credit collected": how the buyer paid what was owed.
export function CollectDialog({ id, onClose, say }: Props) {
  const t = useT();
  const detail = useOp('saleDetail', id).data;
  const [via, setVia] = useState<Via>('Cash');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const collect = async () => {
    setBusy(true);
    setError(null);
    try {
      const done = await call('collectCredit', id, via);
      if (!done) throw new Error(t('ss_sale_gone'));
      say(t('ss_collected_toast', { name: detail?.sale.customer ?? '' }));
      onClose();
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  const viaLabel = (v: Via) => t(`ss_via_${v.toLowerCase()}`);
  return (
    <Dialog title={t('ss_collect_title')} onClose={onClose} testId="sl-collect-dialog">
      <div className="sl-dialog-body">
        {detail && (
          <p className="sl-collect-who">
            <strong>{detail.sale.customer}</strong> · <span className="money">{detail.credit?.balanceText ?? detail.amountText}</span>
          </p>
        )}
        <Choice<Via> label={t('ss_collected_via')} items={VIA.map((v) => ({ key: v, label: viaLabel(v) }))} selected={via} onSelect={setVia} testId="sl-via" />
        <p className="field-hint">{t('ss_collect_note')}</p>
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="sl-dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          {t('nav_cancel')}
        </Button>
        <Button variant="primary" disabled={busy} onClick={() => void collect()} data-testid="sl-collect-save" data-autofocus>
          {t('ss_collect_via', { mode: viaLabel(via) })}
        </Button>
      </div>
    </Dialog>
  );
}
