// "Find a product": asks the public product databases (through the core) for
// a name or a barcode, and hands the picked product to the form. The
// databases may be slow or out of reach; that only ever shows as "no match".
import { Search } from 'lucide-react';
import { forwardRef, useCallback, useEffect, useImperativeHandle, useRef, useState } from 'react';

import { call } from '../../lib/api';
import type { CatalogueHit } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';
import { TextField } from '../../ui/TextField';

// Typing pauses this long before a search goes out, so a word typed quickly
// asks once, not once per letter.
const QUIET_MS = 300;
const MIN_CHARS = 2;
const RESULTS = 8;
// A text of this many digits or more is a barcode, anything else a name.
const BARCODE = /^\d{8,}$/;

type Phase = 'idle' | 'looking' | 'found' | 'none';

export interface FindProductHandle {
  // A code scanned in the form: looked up at once, with its own wording.
  lookUpScanned: (code: string) => void;
}

interface Props {
  t: Translate;
  onPick: (hit: CatalogueHit) => void;
}

export const FindProduct = forwardRef<FindProductHandle, Props>(function FindProduct({ t, onPick }, ref) {
  const [text, setText] = useState('');
  const [phase, setPhase] = useState<Phase>('idle');
  const [hits, setHits] = useState<CatalogueHit[]>([]);
  const [scanned, setScanned] = useState(false);
  // Every new text or scan takes a new number; an answer is shown only when
  // it still belongs to the latest one, so a slow early answer never
  // replaces a later one.
  const latest = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const stopTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => stopTimer, []);

  const ask = useCallback(async (query: string, turn: number) => {
    let found: CatalogueHit[] = [];
    try {
      if (BARCODE.test(query)) {
        const hit = await call('lookupBarcode', query);
        found = hit ? [hit] : [];
      } else {
        found = await call('searchProducts', query, RESULTS);
      }
    } catch {
      // The core answers offline and slow lookups with nothing; anything
      // else going wrong on the way is shown the same way, never as an error.
      found = [];
    }
    if (turn !== latest.current) return;
    setHits(found);
    setPhase(found.length > 0 ? 'found' : 'none');
  }, []);

  const type = (value: string) => {
    setText(value);
    setScanned(false);
    stopTimer();
    const turn = ++latest.current;
    const query = value.trim();
    if (query.length < MIN_CHARS) {
      setHits([]);
      setPhase('idle');
      return;
    }
    setPhase('looking');
    timer.current = setTimeout(() => {
      timer.current = null;
      void ask(query, turn);
    }, QUIET_MS);
  };

  useImperativeHandle(
    ref,
    () => ({
      lookUpScanned: (code: string) => {
        stopTimer();
        const turn = ++latest.current;
        setText(code);
        setScanned(true);
        setPhase('looking');
        void ask(code.trim(), turn);
      },
    }),
    [ask],
  );

  const pick = (hit: CatalogueHit) => {
    stopTimer();
    ++latest.current;
    setText('');
    setHits([]);
    setPhase('idle');
    setScanned(false);
    onPick(hit);
  };

  let note: string | null = null;
  if (phase === 'looking') note = t('ed_find_looking');
  else if (phase === 'none') note = t(scanned ? 'ed_find_scanned_none' : 'ed_find_none');
  else if (phase === 'found' && scanned) note = t('ed_find_scanned');

  return (
    <div className="ed-find" data-testid="ed-find">
      <TextField
        label={t('ed_find')}
        value={text}
        onChange={type}
        placeholder={t('ed_find_hint')}
        testId="ed-find-input"
        enterKeyHint="search"
        after={<Search size={16} aria-hidden="true" className="ed-find-icon" />}
        // Enter here must not save the half-filled form.
        onKeyDown={(e) => {
          if (e.key === 'Enter') e.preventDefault();
        }}
      />
      {note && (
        <p className="muted ed-find-note" role="status" data-testid="ed-find-note">
          {note}
        </p>
      )}
      {phase === 'found' && hits.length > 0 && (
        <ul className="ed-find-hits" data-testid="ed-find-hits">
          {hits.map((h) => (
            <li key={`${h.source}-${h.barcode}`}>
              <button type="button" className="ed-find-hit" onClick={() => pick(h)} data-testid="ed-find-hit">
                {h.image ? <img src={h.image} alt="" loading="lazy" referrerPolicy="no-referrer" /> : <span className="ed-find-noimg" aria-hidden="true" />}
                <span className="ed-find-text">
                  <span className="ed-find-name">{h.name}</span>
                  <span className="muted ed-find-meta">
                    {[h.brand, h.quantity, h.barcode, h.sourceLabel].filter((x) => x).join(' · ')}
                  </span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
});
