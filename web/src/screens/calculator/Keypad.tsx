import { BackKey } from './BackKey';
import type { PadKey } from './entry';

interface Props {
  label: string;
  addLabel: string;
  actionLabel: string;
  backLabel: string;
  clearLabel: string;
  // Which physical keys press the add and action keys.
  keysHint: string;
  onKey: (key: PadKey) => void;
}

const ROWS: readonly (readonly PadKey[])[] = [
  ['7', '8', '9', 'back'],
  ['4', '5', '6', 'clear'],
  ['1', '2', '3', 'add'],
  ['00', '0', '.', 'action'],
];

const TEST_ID: Partial<Record<PadKey, string>> = { '.': 'key-dot' };

// The sixteen keys. Keys do not take the focus from a mouse press, so Enter on
// the physical keyboard keeps meaning the add key.
export function Keypad({ label, addLabel, actionLabel, backLabel, clearLabel, keysHint, onKey }: Props) {
  return (
    <>
      <div className="keypad" role="group" aria-label={label}>
        {ROWS.flat().map((cell) => {
          if (cell === 'back') return <BackKey key={cell} label={backLabel} onBack={() => onKey('back')} />;
          const text =
            cell === 'add' ? addLabel : cell === 'action' ? actionLabel : cell === 'clear' ? clearLabel : cell;
          const kind =
            cell === 'action' ? 'key key-primary' : cell === 'add' ? 'key key-accent' : cell === 'clear' ? 'key key-fn' : 'key';
          return (
            <button
              key={cell}
              type="button"
              className={kind}
              data-testid={TEST_ID[cell] ?? `key-${cell}`}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => onKey(cell)}
            >
              {text}
            </button>
          );
        })}
      </div>
      <p className="keypad-hint muted" data-testid="keys-hint">
        {keysHint}
      </p>
    </>
  );
}
