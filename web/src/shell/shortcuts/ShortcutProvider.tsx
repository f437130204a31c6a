// The keyboard shortcuts of the shell: one listener for the whole window that
// looks a key press up among this business's combinations (from the core),
// hands it to the screen that registered for it, and otherwise opens "Go to",
// the shortcut list, the n-th sidebar app or the shortcut's screen.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';

import { onFieldsChange } from '../../lib/api';
import type { ShortcutItem, ShortcutsView } from '../../lib/contract/index.gen';
import { useOp } from '../../lib/useCore';
import { useNav } from '../navState';
import { comboOf, dialogIsOpen, isTypingTarget } from './combo';
import { GoToPalette } from './GoToPalette';
import { ShortcutList } from './ShortcutList';

// How long a shortcut that opened a screen waits for that screen to take it.
const HAND_OVER_MS = 5000;

interface Registered {
  id: string;
  seq: number;
  run: () => void;
}

interface Shortcuts {
  view: ShortcutsView | undefined;
  // The combination of a shortcut now ("" when turned off).
  comboFor: (id: string) => string;
  // Registers a screen's handler; the returned function removes it.
  register: (id: string, run: () => void) => () => void;
  // Does what the shortcut does when no screen handles it.
  perform: (id: string) => void;
  openPalette: () => void;
  openList: () => void;
}

const ShortcutContext = createContext<Shortcuts | null>(null);

export function ShortcutProvider({ children }: { children: ReactNode }) {
  const navigate = useNavigate();
  const { view: nav } = useNav();
  const { data: view } = useOp('shortcuts');
  const [open, setOpen] = useState<'palette' | 'list' | null>(null);

  const registered = useRef<Registered[]>([]);
  const seq = useRef(0);
  const pending = useRef<{ id: string; at: number } | null>(null);

  // The latest values for the window listener, which is attached once.
  const live = useRef({ view, nav, navigate });
  live.current = { view, nav, navigate };

  const perform = useCallback((id: string) => {
    const { view: v, nav: n, navigate: go } = live.current;
    if (id === 'app.search') return setOpen('palette');
    if (id === 'app.help') return setOpen('list');
    const nth = /^nav\.([1-9])$/.exec(id);
    if (nth) {
      const app = n?.sidebar[Number(nth[1]) - 1];
      if (app) go(app.href);
      return undefined;
    }
    const item = v?.items.find((i) => i.id === id);
    if (item?.route) {
      // The screen it opens runs the action if it takes it within a few seconds.
      pending.current = { id, at: Date.now() };
      go(item.route);
    }
    return undefined;
  }, []);

  const register = useCallback((id: string, run: () => void) => {
    const entry: Registered = { id, seq: ++seq.current, run };
    registered.current = [...registered.current, entry];
    const waiting = pending.current;
    if (waiting && waiting.id === id && Date.now() - waiting.at <= HAND_OVER_MS) {
      pending.current = null;
      window.setTimeout(run, 0);
    }
    return () => {
      registered.current = registered.current.filter((r) => r !== entry);
    };
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.repeat || e.defaultPrevented) return;
      const items = live.current.view?.items;
      if (!items) return;
      const combo = comboOf(e);
      if (!combo) return;
      const item: ShortcutItem | undefined = items.find((i) => i.combo === combo);
      if (!item) return;
      if (isTypingTarget(e.target) && !item.whileTyping) return;
      const handlers = registered.current.filter((r) => r.id === item.id);
      if (handlers.length) {
        e.preventDefault();
        handlers.reduce((a, b) => (b.seq > a.seq ? b : a)).run();
        return;
      }
      if (dialogIsOpen()) {
        // Nothing runs over a dialog, but the browser's own save page stays away.
        if (item.id === 'form.save') e.preventDefault();
        return;
      }
      e.preventDefault();
      perform(item.id);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [perform]);

  // A business switch starts afresh.
  useEffect(
    () =>
      onFieldsChange(['activeBizId', 'locked'], () => {
        pending.current = null;
      }),
    [],
  );

  const comboFor = useCallback((id: string) => view?.items.find((i) => i.id === id)?.combo ?? '', [view]);
  const value = useMemo<Shortcuts>(
    () => ({
      view,
      comboFor,
      register,
      perform,
      openPalette: () => setOpen('palette'),
      openList: () => setOpen('list'),
    }),
    [view, comboFor, register, perform],
  );

  return (
    <ShortcutContext.Provider value={value}>
      {children}
      {open === 'palette' && <GoToPalette onClose={() => setOpen(null)} />}
      {open === 'list' && <ShortcutList onClose={() => setOpen(null)} />}
    </ShortcutContext.Provider>
  );
}

export function useShortcuts(): Shortcuts {
  const ctx = useContext(ShortcutContext);
  if (!ctx) throw new Error('useShortcuts is used outside ShortcutProvider');
  return ctx;
}

// Runs `handler` when the shortcut `id` is pressed while this screen is
// shown (the most recently registered screen wins). A shortcut that opened
// this screen a moment ago runs it as soon as the screen registers.
export function useShortcut(id: string, handler: () => void, enabled = true): void {
  const { register } = useShortcuts();
  const ref = useRef(handler);
  ref.current = handler;
  useEffect(() => {
    if (!enabled) return undefined;
    return register(id, () => ref.current());
  }, [id, enabled, register]);
}
