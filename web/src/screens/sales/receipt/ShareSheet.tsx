import { FileSpreadsheet, Image, MessageSquareText, Printer } from 'lucide-react';
import { useState, type ReactNode } from 'react';

import { errorText } from '../../../lib/api';
import { Dialog } from '../../../shell/Dialog';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';

export type ShareWay = 'text' | 'image' | 'print' | 'csv';

interface Props {
  title: string;
  // Runs one way of sharing; the sheet waits for it and shows its failure.
  run: (way: ShareWay) => Promise<void>;
  onClose: () => void;
}

// The share sheet: one button for each way a document can leave the
// program, one at a time.
export function ShareSheet({ title, run, onClose }: Props) {
  const t = useT();
  const [busy, setBusy] = useState<ShareWay | null>(null);
  const [error, setError] = useState<string | null>(null);
  const start = async (way: ShareWay) => {
    setBusy(way);
    setError(null);
    try {
      await run(way);
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(null);
    }
  };
  const option = (way: ShareWay, icon: ReactNode, label: string, sub?: string) => (
    <button type="button" className="share-option" disabled={busy !== null} onClick={() => void start(way)} data-testid={`share-${way}`}>
      {icon}
      <span className="share-option-text">
        <strong>{busy === way ? t('rc_working') : label}</strong>
        {sub && <span className="muted">{sub}</span>}
      </span>
    </button>
  );
  return (
    <Dialog title={t('rc_share_heading', { title })} onClose={onClose} testId="share-sheet" className="share-sheet">
      <div className="share-options">
        {option('text', <MessageSquareText size={20} aria-hidden />, t('rc_sh_text'), t('rc_sh_text_sub'))}
        {option('image', <Image size={20} aria-hidden />, t('rc_sh_image'))}
        {option('print', <Printer size={20} aria-hidden />, t('rc_sh_pdf'), t('rc_sh_pdf_sub'))}
        {option('csv', <FileSpreadsheet size={20} aria-hidden />, t('rc_sh_csv'), t('rc_sh_csv_sub'))}
      </div>
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      <p className="muted share-foot">{t('rc_sh_foot')}</p>
      <div className="shell-dialog-actions">
        <Button variant="primary" onClick={onClose} data-autofocus>
          {t('rc_done')}
        </Button>
      </div>
    </Dialog>
  );
}
