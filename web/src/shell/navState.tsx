// The menu as the core lays it out for the person working (sidebar, phone
// bar, More entries, hidden apps), kept in step through the event stream and
// the window event "tandora:nav-sync" that every change of order or hiding
// sends.
import { createContext, useCallback, useContext, useEffect, useMemo, type ReactNode } from 'react';

import { call, fieldsFollowedBy } from '../lib/api';
import type { NavView } from '../lib/contract/index.gen';
import { useLiveRead } from './useLiveRead';

export const NAV_SYNC = 'tandora:nav-sync';

// Tells every open part of the shell to read the menu again.
export function announceNavChange(): void {
  window.dispatchEvent(new Event(NAV_SYNC));
}

export interface NavState {
  // Undefined until the first answer.
  view: NavView | undefined;
  error: string | null;
  refresh: () => Promise<void>;
  // Runs a menu operation and then tells the shell to read the menu again.
  // Rejects with the core's sentence.
  change: (op: () => Promise<unknown>) => Promise<void>;
}

const NavContext = createContext<NavState | null>(null);

const readNav = () => call('navView');

export function NavProvider({ children }: { children: ReactNode }) {
  const { value: view, error, refresh } = useLiveRead(readNav, fieldsFollowedBy('navView'));

  useEffect(() => {
    const onSync = () => void refresh();
    window.addEventListener(NAV_SYNC, onSync);
    return () => window.removeEventListener(NAV_SYNC, onSync);
  }, [refresh]);

  const change = useCallback(async (op: () => Promise<unknown>) => {
    await op();
    announceNavChange();
  }, []);

  const value = useMemo<NavState>(() => ({ view, error, refresh, change }), [view, error, refresh, change]);
  return <NavContext.Provider value={value}>{children}</NavContext.Provider>;
}

export function useNav(): NavState {
  const ctx = useContext(NavContext);
  if (!ctx) throw new Error('useNav is used outside NavProvider');
  return ctx;
}
