import { FileLock2 } from 'lucide-react';
import { Link } from 'react-router';

import { ComingSoon } from '../../shell/ComingSoon';
import { useT } from '../../shell/i18n';
import { useShellState } from '../../shell/shellState';

// The GST invoices screen. The core makes no invoice for a business without
// a GSTIN, so such a business sees why and where to add it instead of a form
// that would only be refused.
export function InvoicesScreen() {
  const { fields } = useShellState();
  const gstin = fields?.business?.gstin;
  if (typeof gstin === 'string' && gstin.trim() !== '') {
    // The register and the form wait for a core answer that lists the
    // stored invoices; until then the screen says plainly it is not ready.
    return <ComingSoon labelKey="nav_invoices" />;
  }
  return <InvoicesLocked />;
}

function InvoicesLocked() {
  const t = useT();
  return (
    <section className="page" aria-labelledby="iv2-title" data-testid="iv2-locked">
      <h1 id="iv2-title" className="page-title">
        {t('in_err_no_business_gstin')}
      </h1>
      <div className="panel empty-panel">
        <FileLock2 size={28} strokeWidth={1.5} aria-hidden="true" />
        <p className="empty-title">{t('iv2_gstin_missing')}</p>
        <p className="muted">{t('iv2_locked_sub')}</p>
        <p>
          <Link to="/settings/business" data-testid="iv2-to-business">
            {t('iv2_to_business')}
          </Link>
          {' · '}
          <Link to="/settings/receipt" data-testid="iv2-to-design">
            {t('iv2_to_design')}
          </Link>
        </p>
      </div>
    </section>
  );
}
