import { ShieldX } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { Link, useLocation } from 'react-router';

import { call } from '../lib/api';
import type { RouteAccess } from '../lib/contract/index.gen';
import { LogoutButton } from './LogoutButton';
import { useT } from './i18n';
import { useShellState } from './shellState';

// The core's answers so far, by session and address: a screen visited before
// shows at once.
const answers = new Map<string, RouteAccess>();

// Shows the screen at the address only when the core says the person working
// may open it; a staff member without the right sees "No access" instead.
// While the answer is on its way the screen is already mounted but hidden,
// so a key typed the moment the address opens still reaches it.
export function RouteGuard({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const { fields } = useShellState();
  const key = `${JSON.stringify(fields?.session ?? null)} ${pathname}`;
  const [, setHeard] = useState(0);

  useEffect(() => {
    if (answers.has(key)) return undefined;
    let live = true;
    call('canOpenRoute', pathname).then(
      (access) => {
        if (answers.size > 500) answers.clear();
        answers.set(key, access);
        if (live) setHeard((n) => n + 1);
      },
      // Without an answer the screen stays hidden; the connection banner says why.
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [key, pathname]);

  const access = answers.get(key);
  if (access && !access.allowed) return <NoAccess />;
  return (
    <div className="route-body" hidden={!access}>
      {children}
    </div>
  );
}

function NoAccess() {
  const t = useT();
  return (
    <section className="page" aria-labelledby="no-access-title" data-testid="no-access">
      <div className="panel empty-panel">
        <ShieldX size={28} strokeWidth={1.5} aria-hidden="true" />
        <h1 id="no-access-title" className="empty-title">
          {t('nav_no_access')}
        </h1>
        <p className="muted">{t('nav_no_access_sub')}</p>
        <div className="panel-actions">
          <Link className="button button-secondary" to="/">
            {t('nav_home')}
          </Link>
          <LogoutButton />
        </div>
      </div>
    </section>
  );
}
