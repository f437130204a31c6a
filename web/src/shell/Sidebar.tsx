import { NavLink } from 'react-router';

import { APP_ROUTES, type AppRoute } from './routes';
import { useT } from './i18n';

interface Props {
  id: string;
  open: boolean;
  onNavigate: () => void;
}

export function Sidebar({ id, open, onNavigate }: Props) {
  const t = useT();
  const group = (g: AppRoute['group']) =>
    APP_ROUTES.filter((r) => r.group === g).map((r) => (
      <li key={r.path}>
        <NavLink to={r.path} end={r.path === '/'} className="nav-link" onClick={onNavigate}>
          <r.icon aria-hidden="true" size={18} strokeWidth={1.75} />
          <span>{t(r.labelKey)}</span>
        </NavLink>
      </li>
    ));
  return (
    <nav id={id} className={`sidebar${open ? ' is-open' : ''}`} aria-label={t('shell_menu')}>
      <ul className="nav-list">{group('main')}</ul>
      <p className="nav-heading">{t('shell_more_apps')}</p>
      <ul className="nav-list">{group('apps')}</ul>
      <ul className="nav-list nav-end">{group('end')}</ul>
    </nav>
  );
}
