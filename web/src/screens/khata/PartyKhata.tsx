import { ArrowLeft, HandCoins, Printer, Send } from 'lucide-react';
import { useState } from 'react';
import { Link } from 'react-router';

import { call, errorText, fieldsFollowedBy } from '../../lib/api';
import { renderPageToPdf } from '../../lib/documents/pdf';
import { printPage } from '../../lib/documents/print';
import { sendPdfOnWhatsApp } from '../../lib/documents/share';
import { useCoreQuery } from '../../lib/useCore';
import { useT } from '../../shell/i18n';
import { useShortcut, useShortcuts } from '../../shell/shortcuts/ShortcutProvider';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { TextField } from '../../ui/TextField';
import { Tiles } from '../../ui/Tiles';
import { LedgerTable } from './LedgerTable';
import { useInrTexts, type PartyKhataView } from './model';
import { PartySections } from './PartySections';
import { ReceivePayment } from './ReceivePayment';
import { ReturnDialog } from './ReturnDialog';

interface Props {
  id: string;
  say: (text: string) => void;
}

// One party's khata: what it owes and since when, taking a payment (F8),
// every entry with its running balance, and its terms.
export function PartyKhata({ id, say }: Props) {
  const t = useT();
  // Read again after each change of a term, even one the core dropped
  // unchanged (so the field shows what is kept).
  const [reads, reread] = useState(0);
  const view = useCoreQuery(() => call('partyKhata', id), [id, reads], fieldsFollowedBy('partyKhata'));
  const [receiving, setReceiving] = useState(false);
  const [returning, setReturning] = useState<string | null>(null);
  const payKey = useShortcuts().comboFor('payment.take');
  useShortcut('payment.take', () => setReceiving(true), Boolean(view.data));

  if (view.data === undefined) {
    return view.error ? (
      <section className="page khata">
        <BackLink />
        <p className="field-error" role="alert">
          {view.error}
        </p>
      </section>
    ) : null;
  }
  const k = view.data;
  return (
    <section className="page khata" aria-labelledby="kt-party-title" data-testid="kt-party">
      <BackLink />
      <div className="page-header">
        <h1 className="page-title" id="kt-party-title">
          {t('kt_party_title', { name: k.party.name })}
        </h1>
        <div className="page-actions">
          <SendStatement view={k} say={say} />
          <Button variant="primary" icon={<HandCoins size={16} aria-hidden="true" />} onClick={() => setReceiving(true)} hint={payKey || undefined} data-testid="kt-receive-open">
            {t('kt_receive_payment')}
          </Button>
        </div>
      </div>
      <Figures view={k} />
      {!k.party.phone && <WhatsAppNumber id={id} say={say} />}
      {receiving && <ReceivePayment id={id} due={k.due} onClose={() => setReceiving(false)} />}
      <h2 className="kt-section-title">{t('kt_ledger')}</h2>
      {k.ledger.length === 0 ? <EmptyState title={t('kt_no_bills')} /> : <LedgerTable entries={k.ledger} onReturn={setReturning} />}
      <PartySections view={k} onSaved={() => reread((n) => n + 1)} />
      {returning && (
        <ReturnDialog
          against={{ saleId: returning }}
          onClose={() => setReturning(null)}
          onSaved={(text) => {
            setReturning(null);
            say(text);
          }}
        />
      )}
    </section>
  );
}

function BackLink() {
  const t = useT();
  return (
    <Link to="/crm" className="kt-back" data-testid="kt-back">
      <ArrowLeft size={16} aria-hidden="true" /> {t('kt_back')}
    </Link>
  );
}

// "Balance due" and the ageing tiles: how old the udhar is.
function Figures({ view }: { view: PartyKhataView }) {
  const t = useT();
  const a = view.ageing;
  const texts = useInrTexts([view.due, a.d0_30, a.d31_60, a.d61_90, a.d90p]);
  return (
    <Tiles
      label={t('kt_balance_due')}
      testId="kt-figures"
      items={[
        { key: 'due', label: t('kt_balance_due'), value: texts?.[0], danger: view.due > 0 },
        { key: 'd0_30', label: t('kt_age_0_30'), value: texts?.[1] },
        { key: 'd31_60', label: t('kt_age_31_60'), value: texts?.[2] },
        { key: 'd61_90', label: t('kt_age_61_90'), value: texts?.[3] },
        { key: 'd90p', label: t('kt_age_90p'), value: texts?.[4], danger: a.d90p > 0 },
      ]}
    />
  );
}

// "Send statement": the statement PDF shared with the statement text (the
// text alone by WhatsApp when the PDF cannot be made); beside it, printing.
function SendStatement({ view, say }: { view: PartyKhataView; say: (text: string) => void }) {
  const t = useT();
  const [busy, setBusy] = useState(false);
  const id = view.party.id;
  const send = async () => {
    setBusy(true);
    try {
      const makePdf = async () => {
        const [page, name] = await Promise.all([call('partyStatementHTML', id, false), call('pdfFileName', 'statement', view.party.name)]);
        return (await renderPageToPdf(page, name)).file;
      };
      await sendPdfOnWhatsApp(makePdf, view.statementText, view.party.phone);
    } catch (err: unknown) {
      say(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  const print = async () => {
    try {
      printPage(await call('partyStatementHTML', id, true));
    } catch (err: unknown) {
      say(errorText(err));
    }
  };
  return (
    <>
      <Button icon={<Send size={16} aria-hidden="true" />} onClick={() => void send()} disabled={busy} data-testid="kt-statement">
        {busy ? t('kt_preparing_pdf') : t('kt_send_statement')}
      </Button>
      <Button variant="ghost" icon={<Printer size={16} aria-hidden="true" />} aria-label={t('kt_print_statement')} onClick={() => void print()} data-testid="kt-statement-print" />
    </>
  );
}

// A party without a phone can be reminded only once it has one.
function WhatsAppNumber({ id, say }: { id: string; say: (text: string) => void }) {
  const t = useT();
  const [phone, setPhone] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    setError(null);
    try {
      await call('crmUpdate', id, { phone });
      say(t('kt_number_saved'));
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };
  return (
    <form
      className="kt-phone"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <TextField label={t('kt_wa_number')} type="tel" inputMode="tel" value={phone} onChange={setPhone} error={error} testId="kt-wa-number" />
      <Button type="submit" disabled={busy || !phone.trim()} data-testid="kt-wa-save">
        {t('kt_save_number')}
      </Button>
    </form>
  );
}
