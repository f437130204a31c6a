import { Undo2 } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { AuditEntry, AuditRowView } from '../../lib/contract/index.gen';
import { dateTime } from '../../lib/format';
import { useLang, useSay, type Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';

interface Props {
  t: Translate;
  entry: AuditEntry & { view: AuditRowView };
  // Says what happened after an undo.
  say: (text: string) => void;
}

// The undo part of an opened entry: who undid it and when; or what undoing
// does and the button; or why it cannot be undone. The core decides which.
export function UndoArea({ t, entry, say }: Props) {
  const { undo } = entry.view;
  const [asking, setAsking] = useState(false);
  const { say: saySaid } = useSay();
  const [lang] = useLang();
  if (!undo.undoable || !undo.allowed) return null;

  if (undo.undone) {
    return (
      <p className="aud-undo is-done" data-testid="aud-undone">
        {[t('und_undone'), undo.undoneBy, entry.undoneAt && dateTime(entry.undoneAt, lang)].filter(Boolean).join(' · ')}
      </p>
    );
  }
  if (!undo.check.ok) {
    return (
      <p className="aud-undo is-refused" data-testid="aud-undo-why">
        {t(undo.check.why ?? 'und_why_kind')}
      </p>
    );
  }

  const confirm = async (): Promise<string | null> => {
    try {
      const why = await call('undoActivity', entry.id);
      if (why) return t(why);
      setAsking(false);
      say(t('und_done_toast'));
      return null;
    } catch (err: unknown) {
      return errorText(err);
    }
  };

  return (
    <div className="aud-undo" data-testid="aud-undo">
      <p className="muted">{t('und_body')}</p>
      <Button icon={<Undo2 size={16} aria-hidden="true" />} onClick={() => setAsking(true)} data-testid="aud-undo-btn">
        {t('und_btn')}
      </Button>
      {asking && (
        <ConfirmDialog
          title={t('und_title')}
          confirmLabel={t('und_confirm')}
          onConfirm={confirm}
          onClose={() => setAsking(false)}
          danger
          testId="aud-undo-dialog"
        >
          <p className="aud-undo-summary">{saySaid(entry.view.said, entry.view.summary)}</p>
          <p>{t('und_body')}</p>
          {undo.check.warn && <p className="aud-undo-warn">{t(undo.check.warn)}</p>}
        </ConfirmDialog>
      )}
    </div>
  );
}
