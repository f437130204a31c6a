import { ChevronDown } from 'lucide-react';
import { useState } from 'react';

import type { Translate } from '../../shell/i18n';
import { Choice } from '../../ui/Choice';
import { SmallCalculator } from './SmallCalculator';
import { SMALL_CALCS, startInputs, type SmallCalcKey } from './smallCalcs';

// "EMI, SIP, margin, discount and breakeven": closed until asked for.
export function SmallCalculators({ t }: { t: Translate }) {
  const [open, setOpen] = useState(false);
  const [chosen, setChosen] = useState<SmallCalcKey>('jewellery');
  const [inputs, setInputs] = useState<Record<SmallCalcKey, Record<string, string>>>(
    () => Object.fromEntries(SMALL_CALCS.map((s) => [s.key, startInputs(s)])) as Record<SmallCalcKey, Record<string, string>>,
  );
  const spec = SMALL_CALCS.find((s) => s.key === chosen) ?? SMALL_CALCS[0];
  return (
    <section className="panel small-calcs">
      <button
        type="button"
        className="disclosure"
        aria-expanded={open}
        aria-controls="small-calcs-body"
        onClick={() => setOpen((o) => !o)}
      >
        <span>{t('ca_more_calcs')}</span>
        <ChevronDown size={18} aria-hidden="true" className="disclosure-icon" />
      </button>
      {open && spec && (
        <div id="small-calcs-body" className="small-calcs-body">
          <Choice<SmallCalcKey>
            label={t('ca_more_calcs')}
            testId="small-calc-chips"
            items={SMALL_CALCS.map((s) => ({ key: s.key, label: t(s.chipKey) }))}
            selected={chosen}
            onSelect={setChosen}
          />
          <SmallCalculator
            t={t}
            spec={spec}
            inputs={inputs[spec.key]}
            onChange={(next) => setInputs((all) => ({ ...all, [spec.key]: next }))}
            onReset={() => setInputs((all) => ({ ...all, [spec.key]: startInputs(spec) }))}
          />
        </div>
      )}
    </section>
  );
}
