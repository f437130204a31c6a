import { Menu, Moon, Sun, X } from 'lucide-react';
import { useState } from 'react';

import { readTheme, resolveTheme, saveTheme } from './theme';
import { useT } from './i18n';

interface Props {
  menuId: string;
  menuOpen: boolean;
  onToggleMenu: () => void;
}

export function Header({ menuId, menuOpen, onToggleMenu }: Props) {
  const t = useT();
  const [look, setLook] = useState(() => resolveTheme(readTheme()));
  const toggleTheme = () => {
    const next = look === 'dark' ? 'light' : 'dark';
    saveTheme(next);
    setLook(next);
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
    </header>
  );
}
