import { useEffect, useState } from 'react';

import { call } from '../../../lib/api';
import type { CatalogueHit } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';

interface Props {
  code: string;
  onAdd: (found: CatalogueHit) => void;
  onIgnore: () => void;
}

// What the open product databases know of a code that is not in stock. A
// failed or empty lookup simply closes the panel: the code stays on the bill
// as a line to name and price.
export function LookupPanel({ code, onAdd, onIgnore }: Props) {
  const t = useT();
  const [found, setFound] = useState<CatalogueHit | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    setFound(undefined);
    call('lookupBarcode', code).then(
      (r) => live && setFound(r ?? null),
      () => live && setFound(null),
    );
    return () => {
      live = false;
    };
  }, [code]);

  useEffect(() => {
    if (found === null) onIgnore();
  }, [found, onIgnore]);

  if (found === undefined) {
    return (
      <p className="sl-lookup muted" role="status" data-testid="sl-lookup">
        {t('ss_looking_up', { code })}
      </p>
    );
  }
  if (!found) return null;
  const about = [found.brand, found.quantity].filter(Boolean).join(' · ');
  return (
    <section className="sl-lookup" data-testid="sl-lookup" aria-label={found.name}>
      {found.image && <img className="sl-lookup-image" src={found.image} alt="" />}
      <div className="sl-lookup-text">
        <strong>{found.name}</strong>
        <span>{about || t('ss_no_brand')}</span>
        <span className="muted">{t('ss_not_in_stock', { source: t(`ss_source_${found.source}`) })}</span>
      </div>
      <div className="sl-lookup-actions">
        <Button variant="primary" onClick={() => onAdd(found)} data-testid="sl-lookup-add">
          {t('ss_add_to_bill')}
        </Button>
        <Button variant="ghost" onClick={onIgnore}>
          {t('ss_ignore')}
        </Button>
      </div>
    </section>
  );
}
