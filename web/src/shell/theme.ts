// Light, dark or system look: a preference of this device, kept by the core
// (key "tandora.theme" in the device database), so the window and a plain
// browser on the same data folder show the same look, and it survives a
// restart. The page only applies what the core says; "system" follows the
// device's dark-mode setting live.
import { useSyncExternalStore } from 'react';

import { call, onFieldsChange } from '../lib/api';
import type { ThemeChoice } from '../lib/contract/index.gen';

export type Theme = ThemeChoice;
export const THEME_KEY = 'tandora.theme';

const BROWSER_COLOUR = { light: '#f7f6f2', dark: '#0d0d0f' } as const;
const DARK_QUERY = '(prefers-color-scheme: dark)';

// The choice as last heard from the core; light until it answers.
let current: Theme = 'light';
const listeners = new Set<() => void>();

function asTheme(value: unknown): Theme {
  return value === 'dark' || value === 'system' ? value : 'light';
}

// The choice in effect ("light", "dark" or "system").
export function readTheme(): Theme {
  return current;
}

function systemDark(): boolean {
  return window.matchMedia?.(DARK_QUERY).matches ?? false;
}

// The look the page shows for a choice.
export function resolveTheme(theme: Theme): 'light' | 'dark' {
  if (theme === 'system') return systemDark() ? 'dark' : 'light';
  return theme;
}

// Puts the look on the page: the style of <html> and the browser colour.
export function applyTheme(theme: Theme): void {
  const changed = theme !== current;
  current = theme;
  const look = resolveTheme(theme);
  document.documentElement.dataset.theme = look;
  document.querySelector('meta[name="theme-color"]')?.setAttribute('content', BROWSER_COLOUR[look]);
  if (changed) for (const fn of [...listeners]) fn();
}

// Asks the core to keep `theme` on this device and applies what it kept.
// Rejects with the core's sentence when the device could not keep it.
export async function saveTheme(theme: Theme): Promise<void> {
  applyTheme(asTheme(await call('setTheme', theme)));
}

let readTicket = 0;
function readFromCore(): void {
  const ticket = ++readTicket;
  call('getState', ['theme']).then(
    (st) => {
      if (ticket === readTicket) applyTheme(asTheme(st.theme));
    },
    () => undefined, // the connection banner says why; the look stays as it is
  );
}

// Keeps the page's look in step: with the core's choice (read now and again
// whenever the device preferences change, from this page or another) and,
// while the choice is "system", with the device's dark-mode setting.
export function watchSystemTheme(): () => void {
  readFromCore();
  const offCore = onFieldsChange(['devicePrefs', 'theme'], readFromCore);
  const mq = window.matchMedia?.(DARK_QUERY);
  const onSystemChange = () => {
    if (current !== 'system') return;
    applyTheme('system');
    for (const fn of [...listeners]) fn();
  };
  mq?.addEventListener('change', onSystemChange);
  return () => {
    offCore();
    mq?.removeEventListener('change', onSystemChange);
  };
}

function subscribe(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

// The choice and the look it gives now, for screens that show them.
export function useTheme(): { choice: Theme; look: 'light' | 'dark' } {
  const choice = useSyncExternalStore(subscribe, readTheme, readTheme);
  const look = useSyncExternalStore(
    subscribe,
    () => resolveTheme(current),
    () => 'light' as const,
  );
  return { choice, look };
}
