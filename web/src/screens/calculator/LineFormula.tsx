import type { Translate } from '../../shell/i18n';
import { useInr } from '../../ui/Money';

// "{qty} x {rate} = {amount}" for a quantity-times-rate line.
export function LineFormula({ t, qty, rate, amount }: { t: Translate; qty: number; rate: number; amount: number }) {
  const rateText = useInr(rate);
  const amountText = useInr(amount);
  return <>{t('ca_line_formula', { qty: String(qty), rate: rateText ?? '…', amount: amountText ?? '…' })}</>;
}
