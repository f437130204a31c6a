import { Lock, Store, Truck } from 'lucide-react';

import type { Translate } from '../../shell/i18n';

// The kind of business: this build sets up wholesale distributors; shops come later.
export function StepType({ t }: { t: Translate }) {
  return (
    <div className="ob-kinds" role="radiogroup" aria-label={t('ob_type_title')}>
      <div className="ob-kind is-selected" role="radio" aria-checked="true" tabIndex={0} data-testid="ob-kind-wholesale">
        <span className="ob-kind-mark" aria-hidden="true">
          <Truck size={22} />
        </span>
        <span className="ob-kind-text">
          <span className="ob-kind-title">{t('ob_wholesale')}</span>
          <span className="ob-kind-sub">{t('ob_wholesale_sub')}</span>
        </span>
      </div>
      <div className="ob-kind is-locked" role="radio" aria-checked="false" aria-disabled="true" data-testid="ob-kind-retail">
        <span className="ob-kind-mark" aria-hidden="true">
          <Store size={22} />
        </span>
        <span className="ob-kind-text">
          <span className="ob-kind-title">
            {t('ob_retail')} <span className="badge ob-soon">{t('ob_soon')}</span>
          </span>
          <span className="ob-kind-sub">{t('ob_retail_sub')}</span>
        </span>
        <Lock size={16} aria-hidden="true" className="ob-kind-lock" />
      </div>
    </div>
  );
}
