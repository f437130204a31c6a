import { useEffect, useRef, useState } from 'react';
import { Outlet, useLocation } from 'react-router';

import { ConnectionBanner } from './ConnectionBanner';
import { Header } from './Header';
import { Sidebar } from './Sidebar';
import { StorageFullBanner } from './StorageFullBanner';
import { useT } from './i18n';

// The frame around every screen: header, sidebar and the screen itself.
export function Frame() {
  const t = useT();
  const [menuOpen, setMenuOpen] = useState(false);
  const location = useLocation();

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

  return (
    <div className="app">
      <a className="skip-link" href="#main">
        {t('shell_skip')}
      </a>
      <Header menuId="app-menu" menuOpen={menuOpen} onToggleMenu={() => setMenuOpen((o) => !o)} />
      <div className="app-body">
        <Sidebar id="app-menu" open={menuOpen} onNavigate={() => setMenuOpen(false)} />
        {menuOpen && <div className="scrim" aria-hidden="true" onClick={() => setMenuOpen(false)} />}
        <main id="main" ref={mainRef} className="app-main" tabIndex={-1}>
          <ConnectionBanner />
          <StorageFullBanner />
          <Outlet />
        </main>
      </div>
    </div>
  );
}
