import { RotateCcw } from 'lucide-react';

import { useCoreQuery } from '../../lib/useCore';
import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { DecimalField } from '../../ui/Field';
import type { SmallCalcSpec } from './smallCalcs';

interface Props {
  t: Translate;
  spec: SmallCalcSpec;
  inputs: Readonly<Record<string, string>>;
  onChange: (inputs: Record<string, string>) => void;
  onReset: () => void;
}

// One small calculator: its fields as typed, its results as the core shows them.
export function SmallCalculator({ t, spec, inputs, onChange, onReset }: Props) {
  const { data, error } = useCoreQuery(() => spec.run(inputs), [spec, inputs]);
  return (
    <div className="small-calc" data-testid={`small-calc-${spec.key}`}>
      <div className="small-calc-fields">
        {spec.fields.map((f) => (
          <DecimalField
            key={f.key}
            label={t(f.labelKey)}
            unit={f.unit}
            value={inputs[f.key] ?? ''}
            testId={`in-${f.key}`}
            onChange={(v) => onChange({ ...inputs, [f.key]: v })}
          />
        ))}
      </div>
      <div className="small-calc-results">
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        <dl className="figures">
          {spec.rows
            .filter((r) => !r.whenPositive || (data?.values[r.whenPositive] ?? 0) > 0)
            .map((r) => (
              <div key={r.key} className={`figure-row${r.strong ? ' is-total' : ''}`}>
                <dt>{t(r.labelKey)}</dt>
                <dd className="money" data-testid={`out-${r.key}`}>
                  {data?.display[r.key] ?? '—'}
                </dd>
              </div>
            ))}
        </dl>
        <Button variant="ghost" icon={<RotateCcw size={16} aria-hidden="true" />} onClick={onReset}>
          {t('ca_reset')}
        </Button>
      </div>
    </div>
  );
}
