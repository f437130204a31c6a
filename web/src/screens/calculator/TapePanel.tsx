import { Trash2 } from 'lucide-react';

import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import type { TapeEntry } from './model';
import { TapeList } from './TapeList';

interface Props {
  t: Translate;
  tape: readonly TapeEntry[];
  onRecall: (id: number) => void;
  onCopy: (entry: TapeEntry) => void;
  onRemove: (id: number) => void;
  onClear: () => void;
}

export function TapePanel({ t, tape, onRecall, onCopy, onRemove, onClear }: Props) {
  return (
    <section className="panel tape-panel">
      <p className="muted">{t('ca_tape_sub')}</p>
      <TapeList t={t} tape={tape} empty={t('ca_tape_empty')} onRecall={onRecall} onCopy={onCopy} onRemove={onRemove} />
      <div className="panel-actions">
        <Button variant="danger" icon={<Trash2 size={16} aria-hidden="true" />} disabled={!tape.length} onClick={onClear}>
          {t('ca_clear_tape')}
        </Button>
      </div>
    </section>
  );
}
