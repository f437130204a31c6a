import { ArrowLeftRight, ChevronRight, UserRound } from 'lucide-react';
import { useState } from 'react';
import { Link } from 'react-router';

import { call, errorText } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { LogoutButton } from '../../shell/LogoutButton';
import { useNav } from '../../shell/navState';
import { iconFor } from '../../shell/routes';
import { useShellState } from '../../shell/shellState';
import { PageHeader } from '../../ui/PageHeader';
import './more.css';

// "More": switching business (or who is logged in, for staff), every app
// the person may open that the bar has no room for, and logging out.
export function MoreScreen() {
  const t = useT();
  const { view } = useNav();
  const { refresh } = useShellState();
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const switchBusiness = () => {
    setBusy(true);
    setFailure(null);
    call('setPickBiz', true)
      .then(refresh, (err: unknown) => setFailure(errorText(err)))
      .finally(() => setBusy(false));
  };

  return (
    <section className="page more-page" aria-labelledby="more-title">
      <PageHeader title={t('mo_title')} titleId="more-title" sub={t('mo_sub')} />
      {view?.who.kind === 'staff' ? (
        <div className="panel more-who" data-testid="more-who">
          <UserRound size={20} aria-hidden="true" />
          <span>{t('mo_logged_as', { name: view.who.name })}</span>
        </div>
      ) : (
        <button type="button" className="panel more-row more-switch" onClick={switchBusiness} disabled={busy || !view}>
          <ArrowLeftRight size={20} aria-hidden="true" />
          <span className="more-row-text">
            <span className="more-row-title">{t('mo_switch')}</span>
            <span className="muted">{t('mo_switch_sub')}</span>
          </span>
          <ChevronRight size={18} aria-hidden="true" className="more-row-chevron" />
        </button>
      )}
      {failure && (
        <p className="field-error" role="alert">
          {failure}
        </p>
      )}
      <h2 className="more-heading">{t('mo_apps')}</h2>
      <ul className="more-grid" data-testid="more-apps">
        {(view?.more ?? []).map((app) => {
          const Icon = iconFor(app.href);
          return (
            <li key={app.href}>
              <Link to={app.href} className="panel more-app">
                <Icon size={22} strokeWidth={1.75} aria-hidden="true" />
                <span>{t(app.labelKey)}</span>
              </Link>
            </li>
          );
        })}
      </ul>
      <div className="more-logout">
        <LogoutButton />
      </div>
    </section>
  );
}
