import { ArrowDown, ArrowUp, Eye, EyeOff, RotateCcw } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { useNav } from '../../../shell/navState';
import { iconFor } from '../../../shell/routes';
import { Button } from '../../../ui/Button';

// The apps of the menu in their order: move, hide and unhide them, put the
// order back, or show every hidden app again.
export function AppOrderCard() {
  const t = useT();
  const { view, change } = useNav();
  const [failure, setFailure] = useState<string | null>(null);
  const run = (op: () => Promise<unknown>) => {
    setFailure(null);
    change(op).catch((err: unknown) => setFailure(errorText(err)));
  };
  if (!view) return null;
  const apps = view.sidebar;
  return (
    <div className="panel appearance-card" data-testid="app-order-card">
      <div className="appearance-card-head">
        <div>
          <h2 className="appearance-card-title">{t('appear_apps')}</h2>
          <p className="muted">{t('appear_apps_sub')}</p>
        </div>
        <div className="appearance-actions">
          <Button
            icon={<RotateCcw size={16} aria-hidden="true" />}
            disabled={!view.hasSavedOrder}
            onClick={() => run(() => call('resetAppOrder'))}
          >
            {t('appear_reset_order')}
          </Button>
          <Button
            icon={<Eye size={16} aria-hidden="true" />}
            disabled={view.hiddenCount === 0}
            onClick={() => run(() => call('unhideAllApps'))}
          >
            {t('appear_unhide_all', { n: view.hiddenCount })}
          </Button>
        </div>
      </div>
      {failure && (
        <p className="field-error" role="alert">
          {failure}
        </p>
      )}
      <ol className="order-list" data-testid="order-list">
        {apps.map((app, i) => {
          const Icon = iconFor(app.href);
          const name = t(app.labelKey);
          return (
            <li key={app.href} className="order-row">
              <Icon size={18} strokeWidth={1.75} aria-hidden="true" />
              <span className="order-name">{name}</span>
              <button
                type="button"
                className="icon-button"
                aria-label={t('appear_move_up', { name })}
                title={t('nav_move_up')}
                disabled={i === 0 || app.href === '/' || (i === 1 && apps[0]?.href === '/')}
                onClick={() => run(() => call('moveApp', app.href, 'up'))}
              >
                <ArrowUp size={16} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="icon-button"
                aria-label={t('appear_move_down', { name })}
                title={t('nav_move_down')}
                disabled={i === apps.length - 1 || app.href === '/'}
                onClick={() => run(() => call('moveApp', app.href, 'down'))}
              >
                <ArrowDown size={16} aria-hidden="true" />
              </button>
              {app.canHide ? (
                <button
                  type="button"
                  className="icon-button"
                  aria-label={t('appear_hide', { name })}
                  title={t('nav_hide')}
                  onClick={() => run(() => call('hideApp', app.href))}
                >
                  <EyeOff size={16} aria-hidden="true" />
                </button>
              ) : (
                <span className="order-always muted" title={t('appear_always')}>
                  <Eye size={16} aria-label={t('appear_always')} />
                </span>
              )}
            </li>
          );
        })}
      </ol>
      {view.hidden.length > 0 && (
        <>
          <h3 className="appearance-subtitle">{t('appear_hidden')}</h3>
          <ul className="order-list" data-testid="hidden-list">
            {view.hidden.map((app) => {
              const Icon = iconFor(app.href);
              const name = t(app.labelKey);
              return (
                <li key={app.href} className="order-row is-hidden">
                  <Icon size={18} strokeWidth={1.75} aria-hidden="true" />
                  <span className="order-name">{name}</span>
                  <Button
                    variant="ghost"
                    aria-label={t('appear_unhide_named', { name })}
                    onClick={() => run(() => call('unhideApp', app.href))}
                  >
                    {t('appear_unhide')}
                  </Button>
                </li>
              );
            })}
          </ul>
        </>
      )}
    </div>
  );
}
