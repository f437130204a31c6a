import { useState, type ReactNode } from 'react';

import { Dialog } from '../shell/Dialog';
import { useT } from '../shell/i18n';
import { Button } from './Button';

interface Props {
  title: string;
  children?: ReactNode;
  confirmLabel: string;
  // Resolves with an error sentence to show, or null when done (the owner closes the dialog).
  onConfirm: () => Promise<string | null>;
  onClose: () => void;
  danger?: boolean;
  testId?: string;
}

// Asks before something that cannot be taken back; the answer's failure
// stays in the dialog next to the button.
export function ConfirmDialog({ title, children, confirmLabel, onConfirm, onClose, danger, testId }: Props) {
  const t = useT();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const confirm = async () => {
    setBusy(true);
    setError(null);
    const why = await onConfirm();
    setBusy(false);
    if (why) setError(why);
  };
  return (
    <Dialog title={title} onClose={onClose} testId={testId} className="ui-confirm">
      {children && <div className="ui-confirm-body">{children}</div>}
      {error && (
        <p className="field-error ui-confirm-error" role="alert">
          {error}
        </p>
      )}
      <div className="ui-confirm-actions">
        <Button variant="ghost" onClick={onClose}>
          {t('nav_cancel')}
        </Button>
        <Button variant={danger ? 'danger' : 'primary'} onClick={() => void confirm()} disabled={busy} data-autofocus>
          {confirmLabel}
        </Button>
      </div>
    </Dialog>
  );
}
