import { useId, useMemo, useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router';

import { Dialog } from '../Dialog';
import { useT } from '../i18n';
import { useNav } from '../navState';
import { SCREEN_ACTIONS, SETTINGS_SECTIONS } from '../places';
import { iconFor } from '../routes';
import { useShortcuts } from './ShortcutProvider';

interface Entry {
  key: string;
  label: string;
  // Where it lives ("Inventory", "Settings"), shown beside it and searched too.
  place?: string;
  // More words it is found by (a settings section's description).
  words?: string;
  combo: string;
  href?: string;
  run: () => void;
}

// "Go to": the shortcuts that open screens, the menu's apps (the first nine
// sidebar apps with their keys), the apps under More, the actions of those
// apps, the settings sections and the shortcut list, narrowed by what is
// typed: every word typed must be in the name, the place or the description,
// as the screen shows them in its language.
export function GoToPalette({ onClose }: { onClose: () => void }) {
  const t = useT();
  const { view: nav } = useNav();
  const { view, comboFor, perform } = useShortcuts();
  const navigate = useNavigate();
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const listId = useId();

  const entries = useMemo<Entry[]>(() => {
    const out: Entry[] = [];
    const act = (id: string) => () => {
      onClose();
      perform(id);
    };
    for (const item of view?.items ?? []) {
      if (item.route) out.push({ key: item.id, label: t(item.labelKey), combo: item.combo, href: item.route, run: act(item.id) });
    }
    (nav?.sidebar ?? []).forEach((app, i) => {
      out.push({
        key: `app:${app.href}`,
        label: t(app.labelKey),
        combo: i < 9 ? comboFor(`nav.${i + 1}`) : '',
        href: app.href,
        run: act(`nav.${i + 1}`),
      });
    });
    const go = (href: string, state?: object) => () => {
      onClose();
      void navigate(href, { state });
    };
    const more = nav?.more ?? [];
    for (const app of more) {
      if (!out.some((e) => e.href === app.href)) out.push({ key: `more:${app.href}`, label: t(app.labelKey), combo: '', href: app.href, run: go(app.href) });
    }
    const reachable = new Set([...(nav?.sidebar ?? []), ...more].map((a) => a.href));
    const appName = (href: string) => t([...(nav?.sidebar ?? []), ...more].find((a) => a.href === href)?.labelKey ?? '');
    for (const a of SCREEN_ACTIONS) {
      if (!reachable.has(a.route)) continue;
      out.push({ key: `do:${a.route}:${a.open}`, label: t(a.labelKey), place: appName(a.route), combo: '', href: a.route, run: go(a.route, { open: a.open }) });
    }
    if (reachable.has('/settings')) {
      for (const s of SETTINGS_SECTIONS) {
        if (!s.to) continue;
        out.push({
          key: `settings:${s.key}`,
          label: t(`st_sec_${s.key}`),
          place: appName('/settings'),
          words: t(`st_sec_${s.key}_sub`),
          combo: '',
          href: '/settings',
          run: go(s.to),
        });
      }
    }
    out.push({ key: 'app.help', label: t('sc_app_help'), combo: comboFor('app.help'), run: act('app.help') });
    return out;
  }, [view, nav, t, comboFor, perform, onClose, navigate]);

  const needles = query.trim().toLocaleLowerCase().split(/\s+/).filter(Boolean);
  const shown = needles.length
    ? entries.filter((e) => {
        const text = `${e.label} ${e.place ?? ''} ${e.words ?? ''}`.toLocaleLowerCase();
        return needles.every((n) => text.includes(n));
      })
    : entries;
  const current = Math.min(active, Math.max(shown.length - 1, 0));

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!shown.length) return;
      const step = e.key === 'ArrowDown' ? 1 : -1;
      setActive((current + step + shown.length) % shown.length);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      shown[current]?.run();
    }
  };

  return (
    <Dialog title={t('sc_goto_title')} onClose={onClose} className="palette" testId="goto-palette">
      <input
        className="palette-input"
        type="text"
        role="combobox"
        aria-label={t('sc_goto_title')}
        aria-expanded="true"
        aria-controls={listId}
        aria-activedescendant={shown.length ? `${listId}-${current}` : undefined}
        placeholder={t('sc_goto_ph')}
        autoComplete="off"
        spellCheck={false}
        data-autofocus
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setActive(0);
        }}
        onKeyDown={onKeyDown}
      />
      {shown.length === 0 ? (
        <p className="palette-empty muted" role="status">
          {t('sc_goto_none')}
        </p>
      ) : (
        <ul className="palette-list" id={listId} role="listbox" aria-label={t('sc_goto_title')}>
          {shown.map((e, i) => {
            const Icon = e.href ? iconFor(e.href) : null;
            return (
              <li
                key={e.key}
                id={`${listId}-${i}`}
                role="option"
                aria-selected={i === current}
                className={`palette-item${i === current ? ' is-active' : ''}`}
                onMouseMove={() => setActive(i)}
                onClick={e.run}
              >
                {Icon && <Icon size={16} aria-hidden="true" />}
                <span className="palette-label">{e.label}</span>
                {e.place && <span className="palette-place muted">{e.place}</span>}
                {e.combo && <kbd className="kbd">{e.combo}</kbd>}
              </li>
            );
          })}
        </ul>
      )}
    </Dialog>
  );
}
