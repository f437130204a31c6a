import type { Translate } from '../../shell/i18n';
import type { TapeEntry } from './model';
import { TapeRow } from './TapeRow';

interface Props {
  t: Translate;
  tape: readonly TapeEntry[];
  empty: string;
  onRecall: (id: number) => void;
  onCopy: (entry: TapeEntry) => void;
  onRemove: (id: number) => void;
}

// The tape, newest first.
export function TapeList({ t, tape, empty, onRecall, onCopy, onRemove }: Props) {
  if (!tape.length) {
    return (
      <p className="tape-empty" data-testid="tape-empty">
        {empty}
      </p>
    );
  }
  return (
    <ol className="tape" aria-label={t('ca_tape')} data-testid="tape">
      {tape.map((entry) => (
        <TapeRow key={entry.id} t={t} entry={entry} onRecall={onRecall} onCopy={onCopy} onRemove={onRemove} />
      ))}
    </ol>
  );
}
