import { Building2, Check, ChevronDown } from 'lucide-react';
import { useId, useRef, useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { BusinessEntry } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';

interface Props {
  t: Translate;
  businesses: readonly BusinessEntry[];
  activeId: string | null;
  disabled?: boolean;
  // Called after the core has made another business the one to unlock.
  onChosen: () => void;
  onError: (message: string) => void;
}

// Which business the PIN opens, when this device has more than one.
export function BusinessChooser({ t, businesses, activeId, disabled, onChosen, onError }: Props) {
  const [open, setOpen] = useState(false);
  const listId = useId();
  const toggleRef = useRef<HTMLButtonElement>(null);
  const nameOf = (b: BusinessEntry | undefined) => (b?.name ? b.name : t('lock_business'));
  const active = businesses.find((b) => b.id === activeId) ?? businesses[0];

  const choose = (id: string) => {
    call('selectLockBusiness', id).then(
      () => {
        setOpen(false);
        onChosen();
      },
      (err: unknown) => onError(errorText(err)),
    );
  };

  return (
    <div className="lock-biz">
      <button
        ref={toggleRef}
        type="button"
        className="lock-biz-current"
        aria-expanded={open}
        aria-controls={listId}
        disabled={disabled}
        onClick={() => setOpen((o) => !o)}
        data-testid="lock-biz-toggle"
      >
        <Building2 size={18} aria-hidden="true" />
        <span className="lock-biz-name" data-testid="lock-biz-name">
          {nameOf(active)}
        </span>
        <span className="lock-biz-switch">{t('lock_switch_business')}</span>
        <ChevronDown size={16} aria-hidden="true" className="lock-biz-chevron" />
      </button>
      {open && (
        <div
          id={listId}
          className="lock-biz-list"
          role="group"
          aria-labelledby={`${listId}-title`}
          onKeyDown={(e) => {
            // Esc closes the list and goes back to the button that opened it.
            if (e.key !== 'Escape') return;
            e.preventDefault();
            setOpen(false);
            toggleRef.current?.focus();
          }}
        >
          <p id={`${listId}-title`} className="lock-biz-title">
            {t('lock_select_business')}
          </p>
          <ul>
            {businesses.map((b) => {
              const on = b.id === active?.id;
              return (
                <li key={b.id}>
                  <button
                    type="button"
                    className={`lock-biz-item${on ? ' is-selected' : ''}`}
                    aria-pressed={on}
                    autoFocus={on}
                    onClick={() => choose(b.id)}
                  >
                    <span>{nameOf(b)}</span>
                    {on && <Check size={16} aria-hidden="true" />}
                  </button>
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </div>
  );
}
