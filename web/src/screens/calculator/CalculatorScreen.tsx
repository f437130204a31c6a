import './calculator.css';

import { useCallback, useRef, useState, type MouseEvent } from 'react';

import { useT } from '../../shell/i18n';
import { PageHeader } from '../../ui/PageHeader';
import { Tabs, tabId, tabPanelId } from '../../ui/Tabs';
import { Toast } from '../../ui/Toast';
import { BillingPanel } from './BillingPanel';
import { useTapeBill } from './figures';
import { GstTabPanel } from './GstTabPanel';
import { START_SETTINGS, type CalcTab, type GstSettings, type TapeEntry } from './model';
import { SmallCalculators } from './SmallCalculators';
import { TapePanel } from './TapePanel';
import { useCalculator } from './useCalculator';
import { useCopy } from './useCopy';
import { usePhysicalKeys } from './usePhysicalKeys';

const TABS_ID = 'calc';

// The shop calculator: bill a customer, work out the change, split the GST.
// The screen keeps only what was typed; every figure comes from the core, and
// leaving the screen forgets it all.
export function CalculatorScreen() {
  const t = useT();
  const [note, setNote] = useState<{ text: string; n: number } | null>(null);
  const say = useCallback((text: string) => setNote((old) => ({ text, n: (old?.n ?? 0) + 1 })), []);
  const clearNote = useCallback(() => setNote(null), []);

  const [settings, setSettings] = useState<GstSettings>(START_SETTINGS);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const currentSettings = useCallback(() => settingsRef.current, []);

  const copy = useCopy(t, say);
  const calc = useCalculator({ t, say, copy, settings: currentSettings });
  const { pad } = calc;
  const bill = useTapeBill(pad.tape, settings).data;

  usePhysicalKeys(pad.tab !== 'tape', calc.press);

  const copyEntry = useCallback((e: TapeEntry) => void copy('ca_copy_label_amount', e.amount), [copy]);

  // A mouse press on a button leaves the focus where it was, so Enter on the
  // keyboard keeps meaning the add key; Tab still reaches every button.
  const keepFocus = (e: MouseEvent<HTMLElement>) => {
    if (e.target instanceof Element && e.target.closest('button')) e.preventDefault();
  };

  const tabs: { key: CalcTab; label: string }[] = [
    { key: 'billing', label: t('ca_billing') },
    { key: 'gst', label: t('ca_gst_discount') },
    { key: 'tape', label: t('ca_tape') },
  ];

  return (
    <section className="page calculator" aria-labelledby="calc-title" onMouseDown={keepFocus}>
      <PageHeader title={t('ca_title')} titleId="calc-title" sub={t('ca_bill_sub')} />
      <Tabs idBase={TABS_ID} label={t('ca_title')} items={tabs} selected={pad.tab} onSelect={calc.selectTab} />
      <div role="tabpanel" id={tabPanelId(TABS_ID, pad.tab)} aria-labelledby={tabId(TABS_ID, pad.tab)} className="tab-panel">
        {pad.tab === 'billing' && (
          <BillingPanel
            t={t}
            pad={pad}
            bill={bill}
            settings={settings}
            onSettings={setSettings}
            onKey={calc.press}
            onQtyMode={calc.setQtyMode}
            onCash={calc.startCash}
            onRecall={calc.recall}
            onCopy={copyEntry}
            onRemove={calc.remove}
          />
        )}
        {pad.tab === 'gst' && (
          <GstTabPanel t={t} pad={pad} settings={settings} onSettings={setSettings} onKey={calc.press} />
        )}
        {pad.tab === 'tape' && (
          <TapePanel
            t={t}
            tape={pad.tape}
            onRecall={calc.recall}
            onCopy={copyEntry}
            onRemove={calc.remove}
            onClear={calc.clearTape}
          />
        )}
      </div>
      <SmallCalculators t={t} />
      <Toast message={note?.text ?? null} stamp={note?.n} onDone={clearNote} />
    </section>
  );
}
