import { X } from 'lucide-react';
import { useState } from 'react';

import { call, errorText, type Ops } from '../../lib/api';
import { useCoreQuery } from '../../lib/useCore';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { DecimalField } from '../../ui/Field';
import { useInr } from '../../ui/Money';
import { SelectField } from '../../ui/SelectField';
import { TextField } from '../../ui/TextField';
import { PAY_MODES, TDS_SECTIONS, useInrTexts, useTypedAmount, type PayMode } from './model';

type Receipt = Ops['receiveFromParty']['args'][1];
// The core's outcome, with the money part as the core read it from the form:
// with nothing left over that is what was received besides the TDS.
type Received = Ops['receiveFromParty']['result'] & { paid: number };

interface Props {
  id: string;
  due: number;
  onClose: () => void;
}

// "Receive payment": money (and any TDS the party kept back) spread by the
// core over the oldest bills first.
export function ReceivePayment({ id, due, onClose }: Props) {
  const t = useT();
  const dueText = useInr(due);
  const [amount, setAmount] = useState('');
  const [mode, setMode] = useState<PayMode>('cash');
  const [cheque, setCheque] = useState({ no: '', bank: '', date: '' });
  const [withTds, setWithTds] = useState(false);
  const [tds, setTds] = useState({ amount: '', section: '194Q' });
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState<Received | null>(null);

  const amountNum = useTypedAmount(amount);
  const tdsNum = useTypedAmount(withTds ? tds.amount : '');
  const chequeHint = useCoreQuery(() => (mode === 'cheque' ? call('chequeOf', cheque) : Promise.resolve(null)), [mode, JSON.stringify(cheque)]).data;

  const receive = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      const receipt: Receipt = { amount: amountNum, mode };
      if (mode === 'cheque') receipt.cheque = cheque;
      if (withTds && tdsNum > 0) receipt.tds = { amount: tdsNum, section: tds.section };
      setDone({ ...(await call('receiveFromParty', id, receipt)), paid: amountNum });
      setAmount('');
      setCheque({ no: '', bank: '', date: '' });
      setTds((s) => ({ ...s, amount: '' }));
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="panel kt-receive"
      data-testid="kt-receive"
      aria-label={t('kt_receive_payment')}
      onSubmit={(e) => {
        e.preventDefault();
        void receive();
      }}
    >
      <div className="kt-receive-head">
        <h2 className="kt-section-title">{t('kt_receive_payment')}</h2>
        <button type="button" className="icon-button" aria-label={t('nav_close')} onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      <div className="kt-receive-row">
        <TextField
          label={t('kt_amount')}
          value={amount}
          inputMode="decimal"
          placeholder={dueText}
          onChange={setAmount}
          testId="kt-receive-amount"
          data-autofocus
          autoFocus
        />
        <Choice<PayMode> label={t('kt_mode')} items={PAY_MODES.map((m) => ({ key: m, label: t(`kt_mode_${m}`) }))} selected={mode} onSelect={setMode} testId="kt-receive-mode" />
      </div>
      {mode === 'cheque' && (
        <div className="kt-receive-row">
          <TextField label={t('kt_cheque_no')} value={cheque.no} inputMode="numeric" onChange={(no) => setCheque((c) => ({ ...c, no }))} error={error} testId="kt-cheque-no" />
          <TextField label={t('kt_cheque_bank')} value={cheque.bank} onChange={(bank) => setCheque((c) => ({ ...c, bank }))} testId="kt-cheque-bank" />
          <TextField label={t('kt_cheque_date')} type="date" value={cheque.date} onChange={(date) => setCheque((c) => ({ ...c, date }))} testId="kt-cheque-date" />
        </div>
      )}
      {mode === 'cheque' && chequeHint && <p className="field-hint">{t(chequeHint.postDated ? 'kt_cheque_post_dated' : 'kt_cheque_track')}</p>}
      <label className="kt-check">
        <input type="checkbox" checked={withTds} onChange={(e) => setWithTds(e.target.checked)} data-testid="kt-tds-on" />
        {t('kt_tds_add')}
      </label>
      {withTds && (
        <>
          <div className="kt-receive-row">
            <DecimalField label={t('kt_tds_amount')} value={tds.amount} onChange={(v) => setTds((s) => ({ ...s, amount: v }))} testId="kt-tds-amount" />
            <SelectField
              label={t('kt_tds_section')}
              value={tds.section}
              options={TDS_SECTIONS.map((s) => ({ value: s, label: t(`kt_tds_${s.toLowerCase()}`) }))}
              onChange={(section) => setTds((s) => ({ ...s, section }))}
              testId="kt-tds-section"
            />
          </div>
          <p className="field-hint">{t('kt_tds_hint')}</p>
        </>
      )}
      {error && mode !== 'cheque' && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
      <div className="kt-receive-foot">
        <p className="muted" data-testid="kt-receive-line" aria-live="polite">
          {done ? <ReceivedLine done={done} /> : t('kt_oldest_first')}
        </p>
        <Button type="submit" variant="primary" disabled={busy || !(amountNum > 0 || tdsNum > 0)} data-testid="kt-receive-save">
          {t('kt_receive')}
        </Button>
      </div>
    </form>
  );
}

// "{amount} received{ by cheque {no}}{ + {tds} TDS}." or what was left over.
function ReceivedLine({ done }: { done: Received }) {
  const t = useT();
  const texts = useInrTexts([done.recorded, done.leftOver, done.tds, done.paid]);
  if (!texts) return null;
  const [recorded, left, tds, paid] = texts;
  if (done.leftOver > 0) return <>{t('kt_left_over', { recorded: recorded!, left: left! })}</>;
  const key = `kt_received${done.chequeNo ? '_cheque' : ''}${done.tds > 0 ? '_tds' : ''}`;
  return <>{t(key, { amount: paid!, no: done.chequeNo ?? '', tds: tds! })}</>;
}
