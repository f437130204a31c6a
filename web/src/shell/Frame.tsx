import { useCallback, useEffect, useRef, useState } from 'react';
import { Outlet, useLocation } from 'react-router';

import { call } from '../lib/api';
import { BottomBar } from './BottomBar';
import { ConnectionBanner } from './ConnectionBanner';
import { CrashBoundary } from './CrashBoundary';
import { Header } from './Header';
import { RouteGuard } from './RouteGuard';
import { Sidebar } from './Sidebar';
import { StorageFullBanner } from './StorageFullBanner';
import { useT } from './i18n';
import { NavProvider, useNav } from './navState';
import { dialogIsOpen, isTypingTarget } from './shortcuts/combo';
import { ShortcutProvider } from './shortcuts/ShortcutProvider';
import './shell.css';

// The frame around every screen: header, sidebar (a bottom bar on phones)
// and the screen itself, with the menu and the keyboard shortcuts.
export function Frame() {
  return (
    <NavProvider>
      <ShortcutProvider>
        <FrameBody />
      </ShortcutProvider>
    </NavProvider>
  );
}

function FrameBody() {
  const t = useT();
  const [menuOpen, setMenuOpen] = useState(false);
  const location = useLocation();
  const { view } = useNav();

  // The collapsed sidebar is a device preference; the click shows at once.
  const [collapsedNow, setCollapsedNow] = useState<boolean | null>(null);
  const saved = view?.collapsed;
  useEffect(() => setCollapsedNow(null), [saved]);
  const collapsed = collapsedNow ?? saved ?? false;
  const collapsedRef = useRef(collapsed);
  collapsedRef.current = collapsed;
  const setCollapsed = useCallback((next: boolean) => {
    setCollapsedNow(next);
    call('setNavCollapsed', next).catch(() => setCollapsedNow(null));
  }, []);

  // After moving to another screen the focus goes to it, so the next Tab
  // lands in the screen rather than further down the menu.
  const mainRef = useRef<HTMLElement>(null);
  const firstPath = useRef(location.pathname);
  useEffect(() => {
    setMenuOpen(false);
    if (location.pathname === firstPath.current) return;
    firstPath.current = '';
    mainRef.current?.focus({ preventScroll: true });
  }, [location.pathname]);
  useEffect(() => {
    if (!menuOpen) return undefined;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      // Esc closes what opened last: the menu, before any screen hears the key.
      e.preventDefault();
      setMenuOpen(false);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [menuOpen]);

  // "[" folds the sidebar to icons and back (not while typing); Esc unfolds it.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.repeat || e.ctrlKey || e.altKey || e.metaKey || dialogIsOpen()) return;
      if (e.key === '[' && !isTypingTarget(e.target)) {
        e.preventDefault();
        setCollapsed(!collapsedRef.current);
      } else if (e.key === 'Escape' && collapsedRef.current) {
        setCollapsed(false);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [setCollapsed]);

  return (
    <div className={`app${collapsed ? ' nav-collapsed' : ''}`}>
      <a className="skip-link" href="#main">
        {t('shell_skip')}
      </a>
      <Header menuId="app-menu" menuOpen={menuOpen} onToggleMenu={() => setMenuOpen((o) => !o)} />
      <div className="app-body">
        <Sidebar
          id="app-menu"
          open={menuOpen}
          collapsed={collapsed}
          onToggleCollapsed={() => setCollapsed(!collapsed)}
          onNavigate={() => setMenuOpen(false)}
        />
        {menuOpen && <div className="scrim" aria-hidden="true" onClick={() => setMenuOpen(false)} />}
        <main id="main" ref={mainRef} className="app-main" tabIndex={-1}>
          <ConnectionBanner />
          <StorageFullBanner />
          <CrashBoundary key={location.pathname}>
            <RouteGuard>
              <Outlet />
            </RouteGuard>
          </CrashBoundary>
        </main>
      </div>
      <BottomBar />
    </div>
  );
}
