import './receipt.css';

import { Download, Printer, Share2 } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { Link } from 'react-router';

import { call, errorText } from '../../../lib/api';
import type { ReceiptView } from '../../../lib/contract/index.gen';
import { base64Blob, blobBase64, shareFile } from '../../../lib/documents/files';
import { renderPageToPdf } from '../../../lib/documents/pdf';
import { printPage } from '../../../lib/documents/print';
import { ShareSheet } from '../../../lib/documents/ShareSheet';
import { saveBase64File, saveFile, type Saved } from '../../../lib/download';
import { useOp } from '../../../lib/useCore';
import { Dialog } from '../../../shell/Dialog';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { Toast } from '../../../ui/Toast';
import { ReceiptCard } from './ReceiptCard';
import { cardPng, drawnQrPicture } from './receiptFiles';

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

  // The core's printed page, with the QR the card drew.
  const page = () => call('receiptHTML', saleId, card.current ? drawnQrPicture(card.current) : null);
  const print = async () => printPage(await page());
  const downloadPng = async (r: ReceiptView) => {
    if (!card.current) return;
    savedNote(await saveBase64File(r.share.pngName, await cardPng(card.current), 'image/png'), 'rc_png_saved', 'rc_png_downloaded');
  };
  const shareText = async (r: ReceiptView) => {
    if (typeof navigator.share === 'function') {
      try {
        await navigator.share({ title: r.share.title, text: r.share.text });
      } catch (err) {
        if (!(err instanceof DOMException && err.name === 'AbortError')) throw err;
      }
      return;
    }
    window.open(r.share.whatsapp, '_blank', 'noopener');
  };
  const shareImage = async (r: ReceiptView) => {
    if (!card.current) return;
    const png = await cardPng(card.current);
    const file = new File([base64Blob(png, 'image/png')], r.share.pngName, { type: 'image/png' });
    if ((await shareFile(file, r.share.title)) === 'unsupported') savedNote(await saveBase64File(r.share.pngName, png, 'image/png'), 'rc_png_saved', 'rc_png_downloaded');
  };
  // The receipt as a PDF, shared or downloaded; when no PDF can be made the
  // receipt is printed instead, so the person still gets it on paper.
  const sharePdfOrPrint = async (r: ReceiptView) => {
    const html = await page();
    let file: File;
    try {
      file = (await renderPageToPdf(html, receiptPdfName(r))).file;
    } catch {
      printPage(html);
      return;
    }
    if ((await shareFile(file, r.share.title)) === 'unsupported') savedNote(await saveBase64File(file.name, await blobBase64(file), 'application/pdf'), 'rp_pdf_saved', 'rp_pdf_downloaded');
  };
  const shareCsv = async (r: ReceiptView) => {
    const file = new File([r.share.csv], r.share.csvName, { type: 'text/csv' });
    if ((await shareFile(file, r.share.title)) === 'unsupported') savedNote(await saveFile(r.share.csvName, r.share.csv, 'text/csv;charset=utf-8'), 'rc_csv_saved', 'rc_csv_downloaded');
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
      <Link className="receipt-settings-link" to="/settings/receipt" onClick={onClose}>
        {t('rc_customize')}
      </Link>
      {sharing && r && (
        <ShareSheet
          title={r.share.title}
          ways={{ text: () => shareText(r), image: () => shareImage(r), pdf: () => sharePdfOrPrint(r), csv: () => shareCsv(r) }}
          onClose={() => setSharing(false)}
        />
      )}
      <Toast message={note?.text ?? null} stamp={note?.n} onDone={clearNote} />
    </Dialog>
  );
}

// The receipt's PDF is named as its picture and its CSV are ("receipt-abc123").
function receiptPdfName(r: ReceiptView): string {
  return r.share.pngName.replace(/\.png$/, '') + '.pdf';
}
