import type { ReactNode } from 'react';

interface Props {
  label: string;
  // The typed text as the core lays it out ("12,34,567.5"); undefined until it arrives.
  text: string | undefined;
  rupee: boolean;
  sub?: ReactNode;
}

export function PadDisplay({ label, text, rupee, sub }: Props) {
  return (
    <div className="pad-display" aria-live="polite">
      <div className="pad-label" data-testid="pad-label">
        {label}
      </div>
      <output className="pad-value">
        {rupee && <span className="pad-rupee">₹</span>}
        <span data-testid="pad-display">{text ?? '0'}</span>
      </output>
      <div className="pad-sub" data-testid="pad-sub">
        {sub ?? '\u00a0'}
      </div>
    </div>
  );
}
