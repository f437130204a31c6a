import { Copy, X } from 'lucide-react';

import type { Translate } from '../../shell/i18n';
import { Money, useInr } from '../../ui/Money';
import type { TapeEntry } from './model';

interface Props {
  t: Translate;
  entry: TapeEntry;
  onRecall: (id: number) => void;
  onCopy: (entry: TapeEntry) => void;
  onRemove: (id: number) => void;
}

export function TapeRow({ t, entry, onRecall, onCopy, onRemove }: Props) {
  const amount = useInr(entry.amount);
  const rate = useInr(entry.rate);
  const what =
    entry.kind === 'gst'
      ? t('ca_tape_gst')
      : entry.qty !== undefined && entry.rate !== undefined
        ? t('ca_qty_times_rate', { qty: String(entry.qty), rate: rate ?? '…' })
        : t('ca_tape_item');
  return (
    <li className="tape-row" data-testid="tape-row">
      <button
        type="button"
        className="tape-main"
        onClick={() => onRecall(entry.id)}
        aria-label={t('ca_tape_recall', { amount: amount ?? '' })}
        title={t('ca_tape_recall', { amount: amount ?? '' })}
      >
        <span className={`tape-kind${entry.kind === 'gst' ? ' is-gst' : ''}`}>{what}</span>
        <Money value={entry.amount} className="tape-amount" />
      </button>
      <button
        type="button"
        className="icon-button"
        aria-label={t('ca_copy_line', { amount: amount ?? '' })}
        title={t('ca_copy')}
        onClick={() => onCopy(entry)}
      >
        <Copy size={16} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="icon-button"
        aria-label={t('ca_remove_line_of', { amount: amount ?? '' })}
        title={t('ca_remove_line')}
        data-testid="tape-remove"
        onClick={() => onRemove(entry.id)}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </li>
  );
}
