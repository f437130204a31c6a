import { X } from 'lucide-react';

import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { useSelection } from './useInventory';

interface Props {
  t: Translate;
  ids: readonly string[];
  // How many items the current filter lists ("Select all {n}").
  listed: number;
  onSelectAll: () => void;
  onClear: () => void;
  onBulk: () => void;
}

// The bar over the list while items are ticked. Escape clears it.
export function SelectionBar({ t, ids, listed, onSelectAll, onClear, onBulk }: Props) {
  const sel = useSelection(ids).data;
  const count = sel?.count ?? ids.length;
  return (
    <div className="iv-selbar" role="region" aria-label={t('iv_selected', { n: count })} data-testid="iv-selbar">
      <strong>{t('iv_selected', { n: count })}</strong>
      {listed > count && (
        <Button variant="ghost" onClick={onSelectAll} data-testid="iv-select-all">
          {t('iv_select_all', { n: listed })}
        </Button>
      )}
      <span className="iv-selbar-gap" />
      <Button variant="primary" onClick={onBulk} data-testid="iv-bulk">
        {t('bk_open')}
      </Button>
      <button type="button" className="icon-button" aria-label={t('iv_clear_selection')} onClick={onClear}>
        <X size={18} aria-hidden="true" />
      </button>
    </div>
  );
}
