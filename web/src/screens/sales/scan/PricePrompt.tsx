import { useEffect, useState } from 'react';

import { call } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { DecimalField } from '../../../ui/Field';

interface Props {
  name: string;
  // The price as a number and as typed.
  onPrice: (price: number, typed: string) => void;
  onBad: () => void;
  onCancel: () => void;
}

// Asks what the shop sells a found product for, starting from the price the
// core suggests from the shop's usual cost and margin.
export function PricePrompt({ name, onPrice, onBad, onCancel }: Props) {
  const t = useT();
  const [typed, setTyped] = useState('');
  const [suggested, setSuggested] = useState<number | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    call('suggestPrice').then(
      (p) => {
        if (!live) return;
        setSuggested(p);
        if (p !== null) setTyped((old) => old || String(p));
      },
      () => live && setSuggested(null),
    );
    return () => {
      live = false;
    };
  }, []);
  return (
    <form
      className="sl-price-prompt"
      data-testid="sl-price-prompt"
      onSubmit={(e) => {
        e.preventDefault();
        const price = typed.trim() === '' ? NaN : Number(typed);
        if (!Number.isFinite(price) || price < 0) onBad();
        else onPrice(price, typed);
      }}
    >
      <DecimalField
        label={t('ss_price_for', { name })}
        value={typed}
        onChange={setTyped}
        unit="₹"
        hint={suggested === undefined ? undefined : suggested === null ? t('ss_price_none') : t('ss_price_suggested')}
        testId="sl-price"
      />
      <div className="sl-price-actions">
        <Button variant="ghost" onClick={onCancel}>
          {t('nav_cancel')}
        </Button>
        <Button type="submit" variant="primary" data-testid="sl-price-set">
          {t('ss_set_price')}
        </Button>
      </div>
    </form>
  );
}
