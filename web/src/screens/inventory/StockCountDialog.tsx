import { Minus, Plus, RotateCcw, ScanLine, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

import { call, errorText } from '../../lib/api';
import { useInOrder } from '../../lib/useInOrder';
import type { StockCountStep, StockCountView } from '../../lib/contract/index.gen';
import { Dialog } from '../../shell/Dialog';
import { useSay, useT } from '../../shell/i18n';
import { useShellState } from '../../shell/shellState';
import { Button } from '../../ui/Button';
import { DecimalField } from '../../ui/Field';
import { TextField } from '../../ui/TextField';
import { CameraScan } from './CameraScan';
import { keepTally, keptTally } from './countTally';

interface Props {
  onClose: () => void;
  say: (text: string) => void;
}

// Counting the shelf: every scanned or typed code adds one to its item;
// counts can be typed or stepped; saving corrects only the counted items
// whose count differs from the books.
export function StockCountDialog({ onClose, say }: Props) {
  const t = useT();
  const bizId = useShellState().fields?.activeBizId ?? '';
  const [view, setView] = useState<StockCountView | null>(null);
  const [code, setCode] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState<string | null>(null);
  const codeRef = useRef<HTMLInputElement>(null);
  const viewRef = useRef(view);
  // Steps run one after another, each on the tally the one before answered,
  // so a count typed key by key can never be overtaken by an older answer,
  // and saving can wait for every step still under way.
  const inOrder = useInOrder();

  const step = useCallback(
    (s: StockCountStep): Promise<StockCountView | null> =>
      inOrder.run(async () => {
        setError(null);
        try {
          const next = await call('stockCount', viewRef.current?.tally ?? keptTally(bizId), s);
          keepTally(bizId, next.tally);
          viewRef.current = next;
          setView(next);
          return next;
        } catch (err: unknown) {
          setError(errorText(err));
          return null;
        }
      }),
    [bizId, inOrder],
  );

  // Opening carries on with the count kept for this business.
  useEffect(() => {
    void step(null);
  }, [step]);

  // The box empties the moment a code is taken, not when its answer comes:
  // a scanner types the next code at once, and clearing on the answer would
  // wipe it. A code the core refuses comes back into an empty box.
  const scan = async (text: string) => {
    if (!text.trim()) return;
    setCode('');
    codeRef.current?.focus();
    const next = await step({ scan: text });
    if (!next) setCode((typed) => (typed === '' ? text : typed));
  };

  const save = async () => {
    await inOrder.settled();
    const v = viewRef.current;
    if (!v) return;
    try {
      const n = await call('saveStockCount', v.counts);
      keepTally(bizId, null);
      say(t(n === 1 ? 'bc_saved_one' : 'bc_saved', { n }));
      onClose();
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  const changes = view?.changes ?? 0;
  return (
    <Dialog title={t('bc_title')} onClose={onClose} className="bc-dialog" testId="bc-dialog">
      <div className="iv-dialog-body">
        <form
          className="bc-scan"
          onSubmit={(e) => {
            e.preventDefault();
            void scan(code);
          }}
        >
          <TextField
            ref={codeRef}
            label={t('bc_code')}
            value={code}
            onChange={setCode}
            placeholder={t('bc_code_placeholder')}
            testId="bc-code"
            data-autofocus
          />
          <Button type="submit" icon={<ScanLine size={16} aria-hidden="true" />} data-testid="bc-add">
            {t('bc_add')}
          </Button>
        </form>
        <CameraScan t={t} onCode={(c) => void scan(c)} />
        {error && (
          <p className="field-error" role="alert" data-testid="bc-error">
            {error}
          </p>
        )}
        {view && view.rows.length === 0 && view.unknown.length === 0 && <p className="muted">{t('bc_empty')}</p>}
        {view && view.rows.length > 0 && (
          <ul className="bc-rows" data-testid="bc-rows">
            {view.rows.map((r) => (
              <CountRow key={r.id} row={r} onStep={step} onSet={() => codeRef.current?.focus()} />
            ))}
          </ul>
        )}
        {view && view.unknown.length > 0 && (
          <section className="bc-unknown" data-testid="bc-unknown">
            <h3 className="dt-heading">{t('bc_unknown')}</h3>
            <ul className="bc-rows">
              {view.unknown.map((u) => (
                <li key={u.code} className="bc-row">
                  <span className="bc-name">
                    <code>{u.code}</code>
                    <span className="muted"> × {u.count}</span>
                  </span>
                  <span className="bc-row-actions">
                    <Button variant="ghost" onClick={() => setAdding(u.code)}>
                      {t('bc_add_item')}
                    </Button>
                    <button type="button" className="icon-button" aria-label={t('bc_forget', { code: u.code })} onClick={() => void step({ forget: u.code })}>
                      <X size={16} aria-hidden="true" />
                    </button>
                  </span>
                  {adding === u.code && view && (
                    <AddUnknown
                      code={u.code}
                      tally={view.tally}
                      onDone={(next) => {
                        keepTally(bizId, next.tally);
                        viewRef.current = next;
                        setView(next);
                        setAdding(null);
                      }}
                      onCancel={() => setAdding(null)}
                    />
                  )}
                </li>
              ))}
            </ul>
          </section>
        )}
      </div>
      <div className="iv-dialog-actions bc-actions">
        <Button variant="ghost" icon={<RotateCcw size={16} aria-hidden="true" />} onClick={() => void step({ reset: true })} data-testid="bc-reset">
          {t('bc_reset')}
        </Button>
        <Button variant="primary" disabled={changes === 0} onClick={() => void save()} data-testid="bc-save">
          {changes === 0 ? t('bc_nothing') : t(changes === 1 ? 'bc_save_one' : 'bc_save', { n: changes })}
        </Button>
      </div>
    </Dialog>
  );
}

// The count shown in the box is the count kept: every change typed goes to
// the tally at once; "Set" (or Enter) only goes back to scanning.
function CountRow({
  row,
  onStep,
  onSet,
}: {
  row: StockCountView['rows'][number];
  onStep: (s: StockCountStep) => Promise<StockCountView | null>;
  onSet: () => void;
}) {
  const { qty } = useSay();
  const t = useT();
  const [typed, setTyped] = useState<string | null>(null);
  const type = (text: string) => {
    setTyped(text);
    if (/\d/.test(text)) void onStep({ id: row.id, set: text });
  };
  const stepBy = (n: number) => {
    setTyped(null);
    void onStep({ id: row.id, step: n });
  };
  return (
    <li className={`bc-row${row.changed ? ' is-changed' : ''}`} data-testid="bc-row" data-id={row.id}>
      <span className="bc-name">
        <strong>{row.name}</strong>
        <span className="muted">
          {t('bc_books', { qty: row.bookText })}
          {row.changed && <span className="bc-diff"> · {qty(row.diffText)}</span>}
        </span>
      </span>
      <form
        className="bc-stepper"
        onSubmit={(e) => {
          e.preventDefault();
          setTyped(null);
          onSet();
        }}
      >
        <button type="button" className="icon-button" aria-label={t('bc_less', { name: row.name })} onClick={() => stepBy(-1)}>
          <Minus size={16} aria-hidden="true" />
        </button>
        <DecimalField
          label={t('bc_counted', { name: row.name })}
          hideLabel
          value={typed ?? String(row.counted)}
          onChange={type}
          testId="bc-counted"
        />
        <button type="button" className="icon-button" aria-label={t('bc_more', { name: row.name })} onClick={() => stepBy(1)}>
          <Plus size={16} aria-hidden="true" />
        </button>
        {typed !== null && (
          <Button type="submit" variant="ghost" data-testid="bc-set">
            {t('bc_set')}
          </Button>
        )}
      </form>
    </li>
  );
}

function AddUnknown({
  code,
  tally,
  onDone,
  onCancel,
}: {
  code: string;
  tally: StockCountView['tally'];
  onDone: (next: StockCountView) => void;
  onCancel: () => void;
}) {
  const t = useT();
  const [name, setName] = useState('');
  const [price, setPrice] = useState('');
  const [error, setError] = useState<string | null>(null);
  const add = async () => {
    setError(null);
    try {
      onDone(await call('stockCountAddItem', tally, code, name, price));
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };
  return (
    <form
      className="bc-add-form"
      onSubmit={(e) => {
        e.preventDefault();
        void add();
      }}
    >
      <TextField label={t('ed_name')} value={name} onChange={setName} autoFocus />
      <DecimalField label={t('ed_price')} value={price} onChange={setPrice} unit="₹" />
      <Button type="submit" variant="primary">
        {t('bc_add_item')}
      </Button>
      <Button variant="ghost" onClick={onCancel}>
        {t('nav_cancel')}
      </Button>
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
    </form>
  );
}
