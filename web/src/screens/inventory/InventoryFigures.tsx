import type { InventoryView } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';
import { Tiles } from '../../ui/Tiles';

// The four headline figures of the stock, as the core works them out.
export function InventoryFigures({ t, view }: { t: Translate; view: InventoryView | undefined }) {
  const f = view?.figures;
  return (
    <Tiles
      label={t('iv_figures')}
      testId="iv-fig"
      items={[
        { key: 'cost', label: t('iv_fig_cost'), value: f?.atCostText },
        { key: 'retail', label: t('iv_fig_retail'), value: f?.atRetailText },
        { key: 'low', label: t('iv_fig_low'), value: f?.low },
        { key: 'out', label: t('iv_fig_out'), value: f?.out, danger: (f?.out ?? 0) > 0 },
      ]}
    />
  );
}
