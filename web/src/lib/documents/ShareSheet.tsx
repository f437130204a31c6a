import './share.css';

import { FileSpreadsheet, FileText, Image, MessageSquareText, Printer, type LucideIcon } from 'lucide-react';
import { useState } from 'react';

import { Dialog } from '../../shell/Dialog';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { errorText } from '../api';

// The ways a document can leave the program, in the order the sheet offers them.
export type ShareWay = 'text' | 'whatsappPdf' | 'image' | 'pdf' | 'xlsx' | 'csv';

const WAYS: readonly { way: ShareWay; icon: LucideIcon; label: string; sub?: string }[] = [
  { way: 'text', icon: MessageSquareText, label: 'rc_sh_text', sub: 'rc_sh_text_sub' },
  { way: 'whatsappPdf', icon: FileText, label: 'rp_sh_wa_pdf', sub: 'rp_sh_wa_pdf_sub' },
  { way: 'image', icon: Image, label: 'rc_sh_image' },
  { way: 'pdf', icon: Printer, label: 'rc_sh_pdf', sub: 'rc_sh_pdf_sub' },
  { way: 'xlsx', icon: FileSpreadsheet, label: 'rp_sh_xlsx', sub: 'rp_sh_xlsx_sub' },
  { way: 'csv', icon: FileSpreadsheet, label: 'rc_sh_csv', sub: 'rc_sh_csv_sub' },
];

interface Props {
  title: string;
  // The ways this document offers, each run when chosen; the sheet waits for
  // it and shows its failure.
  ways: Partial<Record<ShareWay, () => Promise<void>>>;
  onClose: () => void;
}

// The share sheet: one button for each way the caller offers, one at a time.
export function ShareSheet({ title, ways, onClose }: Props) {
  const t = useT();
  const [busy, setBusy] = useState<ShareWay | null>(null);
  const [error, setError] = useState<string | null>(null);
  const start = async (way: ShareWay, run: () => Promise<void>) => {
    setBusy(way);
    setError(null);
    try {
      await run();
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(null);
    }
  };
  return (
    <Dialog title={t('rc_share_heading', { title })} onClose={onClose} testId="share-sheet" className="share-sheet">
      <div className="share-body">
        <div className="share-options">
          {WAYS.map(({ way, icon: Icon, label, sub }) => {
            const run = ways[way];
            if (!run) return null;
            return (
              <button key={way} type="button" className="share-option" disabled={busy !== null} onClick={() => void start(way, run)} data-testid={`share-${way}`}>
                <Icon size={20} aria-hidden />
                <span className="share-option-text">
                  <strong>{busy === way ? t('rc_working') : t(label)}</strong>
                  {sub && <span className="muted">{t(sub)}</span>}
                </span>
              </button>
            );
          })}
        </div>
        {error && (
          <p className="form-error" role="alert">
            {error}
          </p>
        )}
        <p className="muted share-foot">{t('rc_sh_foot')}</p>
      </div>
      <div className="shell-dialog-actions">
        <Button variant="primary" onClick={onClose} data-autofocus>
          {t('rc_done')}
        </Button>
      </div>
    </Dialog>
  );
}
