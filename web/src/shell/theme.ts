// Light or dark look, a device preference kept in this browser's storage
// until the appearance settings keep it in the core.
export type Theme = 'light' | 'dark' | 'system';
export const THEME_KEY = 'tandora.theme';

const BROWSER_COLOUR = { light: '#f7f6f2', dark: '#0d0d0f' } as const;

export function readTheme(): Theme {
  try {
    const saved = window.localStorage.getItem(THEME_KEY);
    return saved === 'dark' || saved === 'system' ? saved : 'light';
  } catch {
    return 'light';
  }
}

function systemDark(): boolean {
  return window.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
}

// The look the page shows for a preference.
export function resolveTheme(theme: Theme): 'light' | 'dark' {
  if (theme === 'system') return systemDark() ? 'dark' : 'light';
  return theme;
}

export function applyTheme(theme: Theme): void {
  const look = resolveTheme(theme);
  document.documentElement.dataset.theme = look;
  document.querySelector('meta[name="theme-color"]')?.setAttribute('content', BROWSER_COLOUR[look]);
}

export function saveTheme(theme: Theme): void {
  try {
    window.localStorage.setItem(THEME_KEY, theme);
  } catch {
    // Kept for this visit only.
  }
  applyTheme(theme);
}

// Follows the device's dark-mode setting while the preference is "system".
export function watchSystemTheme(): () => void {
  const mq = window.matchMedia?.('(prefers-color-scheme: dark)');
  if (!mq) return () => undefined;
  const onChange = () => {
    if (readTheme() === 'system') applyTheme('system');
  };
  mq.addEventListener('change', onChange);
  return () => mq.removeEventListener('change', onChange);
}
