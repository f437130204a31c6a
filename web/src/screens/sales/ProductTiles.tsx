import { Minus, Pencil, Plus } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { useOp } from '../../lib/useCore';
import { useSay, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';

// Tiles asked for at first and at each "Show more items".
const PAGE_SIZE = 200;

interface Props {
  onAdd: () => void;
  onEdit: (id: string) => void;
  say: (text: string) => void;
}

// The shop's goods with their price, margin in rupees and stock, and
// one-tap stock buttons for the shelf count that drifts during the day.
export function ProductTiles({ onAdd, onEdit, say }: Props) {
  const t = useT();
  const { qty } = useSay();
  const [limit, setLimit] = useState(PAGE_SIZE);
  const tiles = useOp('counterProducts', limit).data;
  const move = async (id: string, delta: number) => {
    try {
      await call('adjustStock', id, delta, 'adjust');
    } catch (err: unknown) {
      say(errorText(err));
    }
  };
  return (
    <section className="sl-products" aria-labelledby="sl-products-title" data-testid="sl-products">
      <div className="sl-products-head">
        <h2 id="sl-products-title" className="sl-section-title">
          {t('ss_products')}
        </h2>
        <Button onClick={onAdd} data-testid="sl-product-add">
          {t('ss_add_item')}
        </Button>
      </div>
      {tiles && tiles.rows.length === 0 && <EmptyState title={t('ss_products_empty')} />}
      <ul className="sl-tiles">
        {tiles?.rows.map((r) => (
          <li key={r.id} className="sl-tile" data-testid="sl-tile" data-id={r.id}>
            <strong className="sl-tile-name">{r.name}</strong>
            <span className="sl-tile-price">
              <span className="money">{r.priceText}</span>
              {r.marginText !== null && (
                <span className="muted" data-testid="sl-tile-margin">
                  {' · '}
                  {t('ss_margin', { amount: r.marginText })}
                </span>
              )}
            </span>
            <span className="sl-tile-stock">
              <button type="button" className="icon-button" aria-label={t('ss_stock_less', { name: r.name })} onClick={() => void move(r.id, -1)}>
                <Minus size={16} aria-hidden="true" />
              </button>
              <span data-testid="sl-tile-stock">{qty(r.stockText)}</span>
              <button type="button" className="icon-button" aria-label={t('ss_stock_more', { name: r.name })} onClick={() => void move(r.id, 1)}>
                <Plus size={16} aria-hidden="true" />
              </button>
              <button type="button" className="icon-button" aria-label={t('ss_edit_item', { name: r.name })} onClick={() => onEdit(r.id)}>
                <Pencil size={16} aria-hidden="true" />
              </button>
            </span>
          </li>
        ))}
      </ul>
      {tiles && tiles.rows.length < tiles.total && (
        <div className="sl-tiles-more">
          <Button onClick={() => setLimit((n) => n + PAGE_SIZE)} data-testid="sl-tiles-more">
            {t('iv_show_more', { shown: tiles.rows.length, total: tiles.total })}
          </Button>
        </div>
      )}
    </section>
  );
}
