import { type ReactNode } from 'react';

import { TextField } from './TextField';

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
  // The form field it stands for (a refusal of the form on it shows here).
  name?: string;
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
export function DecimalField({ unit, onChange, ...field }: Props) {
  return (
    <TextField
      {...field}
      onChange={(v) => onChange(decimalText(v))}
      inputMode="decimal"
      after={
        unit && (
          <span className="field-unit" aria-hidden="true">
            {unit}
          </span>
        )
      }
    />
  );
}
