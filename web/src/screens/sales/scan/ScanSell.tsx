import { ArrowLeft, ScanLine, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

import type { CatalogueHit } from '../../../lib/contract/index.gen';
import { useSay, useT } from '../../../shell/i18n';
import { useShortcut, useShortcuts } from '../../../shell/shortcuts/ShortcutProvider';
import { Button } from '../../../ui/Button';
import { TextField } from '../../../ui/TextField';
import { CameraReader } from '../camera/CameraReader';
import { freshBill, saleStamp } from '../model';
import { useBill } from '../useBill';
import { DoneStep, type Finished } from './DoneStep';
import { LookupPanel } from './LookupPanel';
import { PayStep } from './PayStep';
import { PricePrompt } from './PricePrompt';
import { ScanLines, withLine } from './ScanLines';
import { useCodeMatch } from './useCodeMatch';

const FLASH_MS = 1400;

type Step = 'scan' | 'pay' | 'done';

interface Props {
  onClose: () => void;
  onReceipt: ((saleId: string) => void) | null;
}

// Scan & sell over the whole window: scan (camera above, a code box below
// for typing or a scanner), pay (buyer and mode), done.
export function ScanSell({ onClose, onReceipt }: Props) {
  const t = useT();
  const [step, setStep] = useState<Step>('scan');
  const [finished, setFinished] = useState<Finished | null>(null);
  const state = useBill(() => freshBill('cash'));
  const { bill, quote, edit } = state;

  const pay = async () => {
    const b = await state.settled();
    if (!b.lines.length) return;
    const stamp = await saleStamp();
    edit((x) => ({ ...x, ...stamp }));
    setStep('pay');
  };
  const scanNext = () => {
    edit(() => freshBill('cash'));
    setFinished(null);
    setStep('scan');
  };

  // Esc goes back from paying to scanning and otherwise closes.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      e.preventDefault();
      if (step === 'pay') setStep('scan');
      else onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [step, onClose]);

  const completeRef = useRef<() => void>(() => undefined);
  useShortcut('form.save', () => {
    if (step === 'scan' && bill.lines.length) void pay();
    else if (step === 'pay') completeRef.current();
  });

  return (
    <div className="sl-pos" role="dialog" aria-modal="true" aria-labelledby="sl-pos-title" data-testid="sl-pos" data-step={step}>
      <header className="sl-pos-head">
        {step === 'pay' ? (
          <Button variant="ghost" icon={<ArrowLeft size={16} aria-hidden="true" />} onClick={() => setStep('scan')} data-testid="sl-back">
            {t('ss_back_to_scan')}
          </Button>
        ) : (
          <span />
        )}
        <h2 id="sl-pos-title" className="sl-pos-title">
          {t('ss_scan_sell')}
        </h2>
        <button type="button" className="icon-button" aria-label={t('nav_close')} onClick={onClose} data-testid="sl-pos-close">
          <X size={18} aria-hidden="true" />
        </button>
      </header>
      {step === 'scan' && <ScanStep state={state} onPay={() => void pay()} />}
      {step === 'pay' && quote && (
        <PayStep
          bill={bill}
          quote={quote}
          edit={edit}
          settled={state.settled}
          completeRef={completeRef}
          onDone={(f) => {
            setFinished(f);
            setStep('done');
          }}
        />
      )}
      {step === 'done' && finished && (
        <DoneStep finished={finished} onClose={onClose} onNext={scanNext} onReceipt={onReceipt ? () => onReceipt(finished.saleId) : null} />
      )}
    </div>
  );
}

function ScanStep({ state, onPay }: { state: ReturnType<typeof useBill>; onPay: () => void }) {
  const t = useT();
  const { say } = useSay();
  const saveKey = useShortcuts().comboFor('form.save');
  const { quote, pick, edit, error } = state;
  const [code, setCode] = useState('');
  const [flash, setFlash] = useState<{ text: string; bad: boolean; n: number } | null>(null);
  const [lookup, setLookup] = useState<string | null>(null);
  const [pricing, setPricing] = useState<{ key: string; name: string } | null>(null);
  const codeRef = useRef<HTMLInputElement>(null);
  const match = useCodeMatch(code);

  const show = useCallback((text: string, bad = false) => setFlash((f) => ({ text, bad, n: (f?.n ?? 0) + 1 })), []);
  useEffect(() => {
    if (!flash) return undefined;
    const timer = window.setTimeout(() => setFlash(null), FLASH_MS);
    return () => window.clearTimeout(timer);
  }, [flash]);

  // The box empties the moment a code is taken, not when its answer comes:
  // a scanner types the next code at once and clearing on the answer would
  // wipe it. A code the core refuses comes back into an empty box.
  const take = async (text: string, from: 'typed' | 'camera') => {
    if (!text.trim()) return;
    if (from === 'typed') setCode('');
    codeRef.current?.focus();
    const out = await pick({ code: text, from });
    if (!out) {
      if (from === 'typed') setCode((typed) => (typed === '' ? text : typed));
      return;
    }
    show(say(out.flash, out.name), out.error);
    if (out.error && from === 'camera') setCode((typed) => (typed === '' ? text : typed));
    if (out.lookup) setLookup(out.lookup);
  };

  const addFound = async (hit: CatalogueHit) => {
    setLookup(null);
    const out = await pick({ code: hit.barcode, name: hit.name });
    const line = out?.bill.lines.find((l) => l.code === hit.barcode);
    if (line?.key) setPricing({ key: line.key, name: hit.name });
  };

  const ignore = useCallback(() => setLookup(null), []);
  const lines = quote?.lines ?? [];
  const total = quote?.totalText ?? '';
  return (
    <div className="sl-pos-body sl-scan">
      <CameraReader active={!pricing} onCode={(c) => void take(c, 'camera')} />
      <form
        className="sl-scan-form"
        onSubmit={(e) => {
          e.preventDefault();
          void take(code, 'typed');
        }}
      >
        <TextField
          ref={codeRef}
          label={t('ss_code')}
          hideLabel
          value={code}
          onChange={setCode}
          placeholder={t('ss_code_placeholder')}
          hint={match?.matched ? t('ss_code_matched') : undefined}
          testId="sl-code"
          autoFocus
          inputMode="text"
        />
        <Button type="submit" icon={<ScanLine size={16} aria-hidden="true" />} data-testid="sl-code-add">
          {t(match?.button === 'newItem' ? 'ss_new_item' : 'ss_add')}
        </Button>
      </form>
      <p className={`sl-flash${flash?.bad ? ' is-bad' : ''}`} role="status" aria-live="polite" data-testid="sl-flash">
        {flash?.text ?? ''}
      </p>
      {error && (
        <p className="field-error" role="alert" data-testid="sl-error">
          {error}
        </p>
      )}
      {lookup && !pricing && <LookupPanel code={lookup} onAdd={(hit) => void addFound(hit)} onIgnore={ignore} />}
      {pricing && (
        <PricePrompt
          name={pricing.name}
          onPrice={(price, typed) => {
            edit((b) => withLine(b, pricing.key, (l) => ({ ...l, price })));
            setPricing(null);
            show(t('ss_priced', { price: typed }));
            codeRef.current?.focus();
          }}
          onBad={() => show(t('ss_enter_price'), true)}
          onCancel={() => setPricing(null)}
        />
      )}
      {lines.length > 0 && <ScanLines lines={lines} edit={edit} onPriced={(p) => show(t('ss_priced', { price: p }))} />}
      <div className="sl-pos-foot">
        <Button variant="primary" disabled={!quote?.canSave} onClick={onPay} data-testid="sl-review" hint={saveKey || undefined}>
          {t('ss_review_pay', { total })}
        </Button>
      </div>
    </div>
  );
}
