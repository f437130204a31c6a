import { Delete } from 'lucide-react';
import type { MouseEvent } from 'react';

interface Props {
  label: string;
  backLabel: string;
  disabled?: boolean;
  onDigit: (digit: string) => void;
  onBack: () => void;
}

const DIGITS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'] as const;

// 1 to 9, then 0 and backspace. A press does not take the focus from the PIN
// field, so the physical keyboard and Enter keep working after a click.
export function PinPad({ label, backLabel, disabled, onDigit, onBack }: Props) {
  const keep = (e: MouseEvent) => e.preventDefault();
  return (
    <div className="pin-pad" role="group" aria-label={label}>
      {DIGITS.map((d) => (
        <button
          key={d}
          type="button"
          className="pin-key"
          disabled={disabled}
          data-testid={`pin-key-${d}`}
          onMouseDown={keep}
          onClick={() => onDigit(d)}
        >
          {d}
        </button>
      ))}
      <span aria-hidden="true" />
      <button
        type="button"
        className="pin-key"
        disabled={disabled}
        data-testid="pin-key-0"
        onMouseDown={keep}
        onClick={() => onDigit('0')}
      >
        0
      </button>
      <button
        type="button"
        className="pin-key pin-key-fn"
        disabled={disabled}
        aria-label={backLabel}
        title={backLabel}
        data-testid="pin-key-back"
        onMouseDown={keep}
        onClick={onBack}
      >
        <Delete size={22} strokeWidth={1.75} aria-hidden="true" />
      </button>
    </div>
  );
}
