import { Ellipsis, PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import { NavLink } from 'react-router';

import { useT } from './i18n';
import { useNav } from './navState';
import { iconFor } from './routes';

interface Props {
  id: string;
  // Open as a drawer (narrow windows).
  open: boolean;
  // Shown as icons only (wide windows).
  collapsed: boolean;
  onToggleCollapsed: () => void;
  onNavigate: () => void;
}

// The menu: the apps the core lists for this person in their order, then More.
export function Sidebar({ id, open, collapsed, onToggleCollapsed, onNavigate }: Props) {
  const t = useT();
  const { view } = useNav();
  const link = (href: string, labelKey: string) => {
    const Icon = iconFor(href);
    const label = t(labelKey);
    return (
      <li key={href}>
        <NavLink
          to={href}
          end={href === '/'}
          className="nav-link"
          onClick={onNavigate}
          title={collapsed ? label : undefined}
          aria-label={collapsed ? label : undefined}
        >
          <Icon aria-hidden="true" size={18} strokeWidth={1.75} />
          <span className="nav-label">{label}</span>
        </NavLink>
      </li>
    );
  };
  return (
    <nav
      id={id}
      className={`sidebar${open ? ' is-open' : ''}${collapsed ? ' is-collapsed' : ''}`}
      aria-label={t('shell_menu')}
      data-testid="sidebar"
    >
      <ul className="nav-list" data-testid="sidebar-apps">
        {(view?.sidebar ?? []).map((app) => link(app.href, app.labelKey))}
      </ul>
      <div className="nav-end nav-foot">
        <ul className="nav-list">
          <li>
            <NavLink
              to="/more"
              className="nav-link"
              onClick={onNavigate}
              title={collapsed ? t('nav_more') : undefined}
              aria-label={collapsed ? t('nav_more') : undefined}
            >
              <Ellipsis aria-hidden="true" size={18} strokeWidth={1.75} />
              <span className="nav-label">{t('nav_more')}</span>
            </NavLink>
          </li>
        </ul>
        <button
          type="button"
          className="icon-button collapse-button"
          aria-expanded={!collapsed}
          aria-label={collapsed ? t('nav_expand') : t('nav_collapse')}
          title={`${collapsed ? t('nav_expand') : t('nav_collapse')} ([)`}
          onClick={onToggleCollapsed}
          data-testid="collapse-sidebar"
        >
          {collapsed ? <PanelLeftOpen size={18} aria-hidden="true" /> : <PanelLeftClose size={18} aria-hidden="true" />}
        </button>
      </div>
    </nav>
  );
}
