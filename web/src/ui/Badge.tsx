import type { ReactNode } from 'react';

import './components.css';

// The states a badge can show; the word always comes with the colour.
export type BadgeTone = 'neutral' | 'ok' | 'warn' | 'danger' | 'accent';

interface Props {
  tone?: BadgeTone;
  children: ReactNode;
  testId?: string;
}

export function Badge({ tone = 'neutral', children, testId }: Props) {
  return (
    <span className={`ui-badge ui-badge-${tone}`} data-testid={testId}>
      {children}
    </span>
  );
}
