import { useId, type ReactNode } from 'react';

interface Props {
  label: string;
  value: string;
  onChange: (value: string) => void;
  // Trailing unit shown inside the field ("%", "g", "₹").
  unit?: string;
  hint?: ReactNode;
  error?: string | null;
  testId?: string;
  placeholder?: string;
  // The label is still read out, but not shown (a heading nearby names the field).
  hideLabel?: boolean;
}

// Keeps what may be typed into a number field: digits and one point.
export function decimalText(raw: string): string {
  let seenPoint = false;
  let out = '';
  for (const ch of raw) {
    if (ch >= '0' && ch <= '9') out += ch;
    else if ((ch === '.' || ch === ',') && !seenPoint) {
      seenPoint = true;
      out += '.';
    }
  }
  return out;
}

// A labelled field for a decimal number, typed as text and sent to the core as typed.
export function DecimalField({ label, value, onChange, unit, hint, error, testId, placeholder, hideLabel }: Props) {
  const id = useId();
  const hintId = `${id}-hint`;
  return (
    <div className={`field${error ? ' has-error' : ''}`}>
      <label className={hideLabel ? 'visually-hidden' : 'field-label'} htmlFor={id}>
        {label}
      </label>
      <div className="field-control">
        <input
          id={id}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          spellCheck={false}
          value={value}
          placeholder={placeholder}
          aria-invalid={error ? true : undefined}
          aria-describedby={hint || error ? hintId : undefined}
          data-testid={testId}
          onChange={(e) => onChange(decimalText(e.target.value))}
        />
        {unit && (
          <span className="field-unit" aria-hidden="true">
            {unit}
          </span>
        )}
      </div>
      {(error || hint) && (
        <p id={hintId} className={error ? 'field-error' : 'field-hint'}>
          {error ?? hint}
        </p>
      )}
    </div>
  );
}
