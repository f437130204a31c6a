import { useEffect, useRef, useState, type KeyboardEvent } from 'react';

import { call, errorText } from '../../../lib/api';
import type { ShortcutItem } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { comboOf } from '../../../shell/shortcuts/combo';
import { Button } from '../../../ui/Button';

interface Props {
  item: ShortcutItem;
  capturing: boolean;
  onCapture: (on: boolean) => void;
}

const MODIFIERS = new Set(['Control', 'Shift', 'Alt', 'AltGraph', 'Meta', 'OS']);

// One shortcut: its keys (or "Off"), its default when changed, and the
// "Change" button that waits for the new keys.
export function ShortcutRow({ item, capturing, onCapture }: Props) {
  const t = useT();
  const [said, setSaid] = useState<{ text: string; ok: boolean } | null>(null);
  const captureRef = useRef<HTMLButtonElement>(null);
  const label = t(item.labelKey);

  useEffect(() => {
    if (capturing) captureRef.current?.focus();
  }, [capturing]);

  const assign = (combo: string | null) => {
    onCapture(false);
    call('setShortcut', item.id, combo).then(
      (r) => {
        const params = { combo: r.params.combo ?? '', label: r.params.labelKey ? t(r.params.labelKey) : (r.params.label ?? '') };
        setSaid({ text: t(r.textKey, params), ok: r.ok });
      },
      (err: unknown) => setSaid({ text: errorText(err), ok: false }),
    );
  };

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    // Every key goes to the capture, none to the page's own shortcuts.
    e.preventDefault();
    e.stopPropagation();
    if (MODIFIERS.has(e.key)) return;
    const plain = !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey;
    if (plain && e.key === 'Escape') return onCapture(false);
    if (plain && (e.key === 'Backspace' || e.key === 'Delete')) return assign('');
    const combo = comboOf(e.nativeEvent);
    if (combo) assign(combo);
    return undefined;
  };

  return (
    <li className="shortcut-line" data-testid={`shortcut-${item.id}`}>
      <div className="shortcut-what">
        <span className="shortcut-label">{label}</span>
        {item.changed && <span className="muted shortcut-default">{t('sc_default', { combo: item.default })}</span>}
        {said && (
          <span className={said.ok ? 'shortcut-said' : 'field-error'} role={said.ok ? 'status' : 'alert'}>
            {said.text}
          </span>
        )}
      </div>
      <div className="shortcut-keys">
        {capturing ? (
          <button
            ref={captureRef}
            type="button"
            className="shortcut-capture"
            onKeyDown={onKeyDown}
            onBlur={() => onCapture(false)}
            data-testid="shortcut-capture"
          >
            {t('sc_press')}
          </button>
        ) : item.combo ? (
          <kbd className="kbd">{item.combo}</kbd>
        ) : (
          <span className="muted">{t('sc_off')}</span>
        )}
        {!capturing && (
          <Button
            variant="secondary"
            aria-label={t('sc_change_named', { label })}
            onClick={() => {
              setSaid(null);
              onCapture(true);
            }}
          >
            {t('sc_change')}
          </Button>
        )}
        {!capturing && item.changed && (
          <Button variant="ghost" aria-label={t('sc_reset_named', { label })} onClick={() => assign(null)}>
            {t('sc_reset')}
          </Button>
        )}
      </div>
    </li>
  );
}
