import { ArrowDown, ArrowUp, EyeOff, Pin, PinOff } from 'lucide-react';
import { useEffect, useRef } from 'react';

import { call } from '../lib/api';
import type { SidebarItem } from '../lib/contract/index.gen';
import { useT } from './i18n';
import { useNav } from './navState';

interface Props {
  app: SidebarItem;
  onClose: () => void;
  onFailure: (sentence: string) => void;
}

// The menu of one app in the phone bar (opened by a long press): move it,
// hide it, or choose it for quick access.
export function AppMenu({ app, onClose, onFailure }: Props) {
  const t = useT();
  const { change } = useNav();
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    ref.current?.querySelector<HTMLButtonElement>('button')?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onClose();
    };
    const onDown = (e: PointerEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('pointerdown', onDown, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('pointerdown', onDown, true);
    };
  }, [onClose]);

  const act = (op: () => Promise<unknown>) => {
    onClose();
    change(op).catch((err: unknown) => onFailure(err instanceof Error ? err.message : String(err)));
  };
  const name = t(app.labelKey);
  return (
    <div ref={ref} className="app-menu" role="menu" aria-label={t('nav_app_options', { name })} data-testid="app-menu">
      <p className="app-menu-title" aria-hidden="true">
        {name}
      </p>
      <button type="button" role="menuitem" onClick={() => act(() => call('moveApp', app.href, 'up'))}>
        <ArrowUp size={16} aria-hidden="true" />
        {t('nav_move_up')}
      </button>
      <button type="button" role="menuitem" onClick={() => act(() => call('moveApp', app.href, 'down'))}>
        <ArrowDown size={16} aria-hidden="true" />
        {t('nav_move_down')}
      </button>
      {app.canHide && (
        <button type="button" role="menuitem" onClick={() => act(() => call('hideApp', app.href))}>
          <EyeOff size={16} aria-hidden="true" />
          {t('nav_hide')}
        </button>
      )}
      {app.href !== '/' && (
        <button type="button" role="menuitem" onClick={() => act(() => call('toggleQuickAccess', app.href))}>
          {app.quick ? <PinOff size={16} aria-hidden="true" /> : <Pin size={16} aria-hidden="true" />}
          {app.quick ? t('nav_quick_remove') : t('nav_quick_add')}
        </button>
      )}
    </div>
  );
}
