import { Building2, LockKeyhole, Menu, Moon, Search, Sun, X } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../lib/api';
import { Button } from '../ui/Button';
import { Dialog } from './Dialog';
import { useShellState } from './shellState';
import { useShortcuts } from './shortcuts/ShortcutProvider';
import { saveTheme, useTheme } from './theme';
import { useT } from './i18n';
import { useLock } from './useLock';

interface Props {
  menuId: string;
  menuOpen: boolean;
  onToggleMenu: () => void;
}

export function Header({ menuId, menuOpen, onToggleMenu }: Props) {
  const t = useT();
  const { look } = useTheme();
  const { openPalette, comboFor } = useShortcuts();
  const searchCombo = comboFor('app.search');
  const { fields, refresh } = useShellState();
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const locking = useLock();
  // Both run an operation and then re-read the state, which changes the screen.
  const run = (op: () => Promise<unknown>) => {
    if (busy) return;
    setBusy(true);
    setFailure(null);
    op()
      .then(refresh, (err: unknown) => setFailure(errorText(err)))
      .finally(() => setBusy(false));
  };
  const bizName = fields?.business?.name ?? '';
  const toggleTheme = () => {
    setFailure(null);
    saveTheme(look === 'dark' ? 'light' : 'dark').catch((err: unknown) => setFailure(errorText(err)));
  };
  return (
    <header className="app-header">
      <button
        type="button"
        className="icon-button menu-button"
        aria-controls={menuId}
        aria-expanded={menuOpen}
        aria-label={menuOpen ? t('shell_close_menu') : t('shell_open_menu')}
        onClick={onToggleMenu}
      >
        {menuOpen ? <X size={20} aria-hidden="true" /> : <Menu size={20} aria-hidden="true" />}
      </button>
      <span className="brand">
        <span className="brand-mark" aria-hidden="true">
          B
        </span>
        Brisko
      </span>
      <span className="header-spacer" />
      {failure && (
        <span className="header-failure" role="alert">
          {failure}
        </span>
      )}
      <button
        type="button"
        className="header-search"
        onClick={openPalette}
        aria-label={t('sc_app_search')}
        aria-keyshortcuts={searchCombo ? searchCombo.replace('Ctrl', 'Control') : undefined}
        data-testid="open-goto"
      >
        <Search size={16} aria-hidden="true" />
        <span className="header-search-label">{t('sc_app_search')}</span>
        {searchCombo && (
          <kbd className="kbd" aria-hidden="true">
            {searchCombo}
          </kbd>
        )}
      </button>
      <button
        type="button"
        className="header-biz"
        disabled={busy}
        onClick={() => run(() => call('setPickBiz', true))}
        aria-label={t('shell_business_named', { name: bizName })}
        title={t('shell_switch_business')}
        data-testid="header-business"
      >
        <Building2 size={16} aria-hidden="true" />
        <span className="header-biz-name">{bizName}</span>
      </button>
      <button
        type="button"
        className="icon-button"
        disabled={busy || locking.busy}
        onClick={() => locking.lock()}
        aria-label={t('shell_lock_now')}
        title={t('shell_lock_now')}
        data-testid="lock-now"
      >
        <LockKeyhole size={18} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="icon-button"
        onClick={toggleTheme}
        aria-label={look === 'dark' ? t('shell_theme_light') : t('shell_theme_dark')}
        title={look === 'dark' ? t('shell_theme_light') : t('shell_theme_dark')}
        data-testid="theme-toggle"
      >
        {look === 'dark' ? <Sun size={18} aria-hidden="true" /> : <Moon size={18} aria-hidden="true" />}
      </button>
      {locking.refusal && (
        <Dialog title={t('shell_lock_now')} onClose={locking.dismiss} testId="lock-refused">
          <p className="shell-dialog-text">{locking.refusal}</p>
          <div className="shell-dialog-actions">
            <Button onClick={locking.dismiss} data-autofocus>
              {t('nav_cancel')}
            </Button>
            {locking.canDiscard && (
              <Button variant="danger" disabled={locking.busy} onClick={() => locking.lock(true)}>
                {t('shell_lock_anyway')}
              </Button>
            )}
          </div>
        </Dialog>
      )}
    </header>
  );
}
