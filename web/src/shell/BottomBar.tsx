import { Ellipsis } from 'lucide-react';
import { useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { NavLink } from 'react-router';

import { AppMenu } from './AppMenu';
import { useT } from './i18n';
import { useNav } from './navState';
import { iconFor } from './routes';

// How long a press lasts before it opens the app's menu instead of the app.
const LONG_PRESS_MS = 450;

// The phone's bottom bar: the apps the core chose for it, then More. A long
// press (or the context-menu key, or a right click) on an app opens its menu.
export function BottomBar() {
  const t = useT();
  const { view } = useNav();
  const [menuFor, setMenuFor] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const timer = useRef<number | undefined>(undefined);
  const longPressed = useRef(false);

  if (!view) return null;
  const byHref = new Map(view.sidebar.map((a) => [a.href, a]));

  const startPress = (href: string) => (e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    longPressed.current = false;
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => {
      longPressed.current = true;
      navigator.vibrate?.(15);
      setFailure(null);
      setMenuFor(href);
    }, LONG_PRESS_MS);
  };
  const endPress = () => window.clearTimeout(timer.current);

  const menuApp = menuFor ? byHref.get(menuFor) : undefined;
  return (
    <nav className="bottom-bar" aria-label={t('nav_bar')} data-testid="bottom-bar">
      {failure && (
        <p className="bottom-bar-failure" role="alert">
          {failure}
        </p>
      )}
      {menuApp && <AppMenu app={menuApp} onClose={() => setMenuFor(null)} onFailure={setFailure} />}
      <ul className="bottom-bar-list">
        {view.bar.map((app) => {
          const Icon = iconFor(app.href);
          return (
            <li key={app.href}>
              <NavLink
                to={app.href}
                end={app.href === '/'}
                className="bottom-bar-link"
                draggable={false}
                onPointerDown={startPress(app.href)}
                onPointerUp={endPress}
                onPointerLeave={endPress}
                onPointerCancel={endPress}
                onClick={(e) => {
                  // The press that opened the menu does not also open the app.
                  if (longPressed.current) e.preventDefault();
                  longPressed.current = false;
                }}
                onContextMenu={(e) => {
                  e.preventDefault();
                  endPress();
                  if (!byHref.has(app.href)) return;
                  setFailure(null);
                  setMenuFor(app.href);
                }}
              >
                <Icon size={20} strokeWidth={1.75} aria-hidden="true" />
                <span className="bottom-bar-label">{t(app.labelKey)}</span>
              </NavLink>
            </li>
          );
        })}
        <li>
          <NavLink to="/more" className="bottom-bar-link">
            <Ellipsis size={20} strokeWidth={1.75} aria-hidden="true" />
            <span className="bottom-bar-label">{t('nav_more')}</span>
          </NavLink>
        </li>
      </ul>
    </nav>
  );
}
