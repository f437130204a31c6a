import type { Translate } from '../../shell/i18n';
import { Money } from '../../ui/Money';
import type { CashView } from './figures';

// After the cash is typed: the change to hand back, or what is still owed.
export function CashBand({ t, cash }: { t: Translate; cash: CashView | undefined }) {
  const due = cash?.kind === 'due';
  return (
    <div className={`cash-band${due ? ' is-due' : ''}`} data-testid="cash-band" aria-live="polite">
      <span className="cash-band-label">{due ? t('ca_still_to_pay') : t('ca_return_this')}</span>
      <Money value={cash?.amount} className="cash-band-value" testId="cash-band-amount" />
    </div>
  );
}
