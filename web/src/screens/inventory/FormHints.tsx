import { call } from '../../lib/api';
import { useCoreQuery } from '../../lib/useCore';
import type { Translate } from '../../shell/i18n';
import type { FormState } from './itemFormState';
import { unitKey } from './model';

// Margin, earning and the selling step of the item as typed, from the core.
export function FormHints({ t, form }: { t: Translate; form: FormState }) {
  const input = { name: form.name, price: form.price, cost: form.cost, unit: form.unit, unitPrecision: form.unitPrecision, loose: form.loose };
  const hints = useCoreQuery(() => call('itemFormHints', input), [JSON.stringify(input)]).data;
  if (!hints) return null;
  const lines: string[] = [];
  if (hints.marginPct !== null) lines.push(t('ed_hint_margin', { n: hints.marginPct }));
  if (hints.earnText) lines.push(t('ed_hint_earn', { amount: hints.earnText, unit: hints.unit === 'pcs' ? t('ed_item_word') : t(unitKey(hints.unit)).toLowerCase() }));
  if (hints.stepHint) lines.push(t('ed_hint_step', { step: hints.stepHint }));
  if (!lines.length) return null;
  return (
    <ul className="ed-hints" data-testid="ed-hints">
      {lines.map((l) => (
        <li key={l}>{l}</li>
      ))}
    </ul>
  );
}
