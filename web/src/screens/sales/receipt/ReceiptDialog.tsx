import './receipt.css';

import { Download, Printer, Share2 } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { Link } from 'react-router';

import { call, errorText } from '../../../lib/api';
import type { ReceiptView } from '../../../lib/contract/index.gen';
import { saveBase64File, saveFile, type Saved } from '../../../lib/download';
import { useOp } from '../../../lib/useCore';
import { Dialog } from '../../../shell/Dialog';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { Toast } from '../../../ui/Toast';
import { ReceiptCard } from './ReceiptCard';
import { base64Blob, cardPng, drawnQrPicture, printThroughFrame, shareFile } from './receiptFiles';
import { ShareSheet, type ShareWay } from './ShareSheet';

interface Props {
  saleId: string;
  onClose: () => void;
}

interface Note {
  text: string;
  n: number;
}

// The receipt of one sale: its card, printing, the card as a picture and
// sharing. Everything on the card comes from the core (`receiptView`); the
// printed page is the core's too (`receiptHTML`).
export function ReceiptDialog({ saleId, onClose }: Props) {
  const t = useT();
  const view = useOp('receiptView', saleId);
  const card = useRef<HTMLDivElement>(null);
  const [sharing, setSharing] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [note, setNote] = useState<Note | null>(null);
  const clearNote = useCallback(() => setNote(null), []);
  const tell = (text: string) => setNote((n) => ({ text, n: (n?.n ?? 0) + 1 }));
  const savedNote = (saved: Saved, savedKey: string, downloadedKey: string) =>
    tell(saved.savedTo ? t(savedKey, { path: saved.savedTo }) : t(downloadedKey));

  const print = async () => {
    if (!card.current) return;
    printThroughFrame(await call('receiptHTML', saleId, drawnQrPicture(card.current)));
  };
  const downloadPng = async (r: ReceiptView) => {
    if (!card.current) return;
    savedNote(await saveBase64File(r.share.pngName, await cardPng(card.current), 'image/png'), 'rc_png_saved', 'rc_png_downloaded');
  };
  const share = async (r: ReceiptView, way: ShareWay) => {
    if (way === 'print') return print();
    if (way === 'text') {
      if (typeof navigator.share === 'function') {
        try {
          await navigator.share({ title: r.share.title, text: r.share.text });
        } catch (err) {
          if (!(err instanceof DOMException && err.name === 'AbortError')) throw err;
        }
        return;
      }
      window.open(r.share.whatsapp, '_blank', 'noopener');
      return;
    }
    if (way === 'image') {
      if (!card.current) return;
      const png = await cardPng(card.current);
      const file = new File([base64Blob(png, 'image/png')], r.share.pngName, { type: 'image/png' });
      if (!(await shareFile(file, r.share.title))) savedNote(await saveBase64File(r.share.pngName, png, 'image/png'), 'rc_png_saved', 'rc_png_downloaded');
      return;
    }
    const file = new File([r.share.csv], r.share.csvName, { type: 'text/csv' });
    if (!(await shareFile(file, r.share.title))) savedNote(await saveFile(r.share.csvName, r.share.csv, 'text/csv;charset=utf-8'), 'rc_csv_saved', 'rc_csv_downloaded');
  };
  const attempt = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const r = view.data;
  return (
    <Dialog title={r?.share.title ?? t('rc_receipt')} onClose={onClose} testId="receipt-dialog" className="receipt-dialog">
      {r ? (
        <ReceiptCard ref={card} view={r} />
      ) : view.error ? (
        <p className="form-error" role="alert">
          {view.error}
        </p>
      ) : (
        <p className="muted">{t('rc_loading')}</p>
      )}
      {r?.upiMissing && (
        <p className="receipt-upi-missing" data-testid="receipt-upi-missing">
          <Link to="/settings/business" onClick={onClose}>
            {t('rc_upi_missing')}
          </Link>
        </p>
      )}
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      {r && (
        <div className="receipt-actions">
          <Button variant="primary" icon={<Printer size={16} aria-hidden />} disabled={busy} onClick={() => void attempt(print)} data-testid="receipt-print">
            {t('rc_print')}
          </Button>
          <Button icon={<Download size={16} aria-hidden />} disabled={busy} onClick={() => void attempt(() => downloadPng(r))} data-testid="receipt-png">
            {t('rc_download_png')}
          </Button>
          <Button icon={<Share2 size={16} aria-hidden />} disabled={busy} onClick={() => setSharing(true)} data-testid="receipt-share">
            {t('rc_share')}
          </Button>
        </div>
      )}
      <Link className="receipt-settings-link" to="/settings" onClick={onClose}>
        {t('rc_customize')}
      </Link>
      {sharing && r && <ShareSheet title={r.share.title} run={(way) => share(r, way)} onClose={() => setSharing(false)} />}
      <Toast message={note?.text ?? null} stamp={note?.n} onDone={clearNote} />
    </Dialog>
  );
}
