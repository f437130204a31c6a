import { Link } from 'react-router';

import { useT } from './i18n';

export function NotFound() {
  const t = useT();
  return (
    <section className="page" aria-labelledby="not-found-title">
      <h1 id="not-found-title" className="page-title">
        {t('shell_not_found')}
      </h1>
      <div className="panel empty-panel">
        <p className="muted">{t('shell_not_found_sub')}</p>
        <Link className="button button-secondary" to="/">
          {t('nav_home')}
        </Link>
      </div>
    </section>
  );
}
