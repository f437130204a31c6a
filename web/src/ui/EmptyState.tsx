import type { ReactNode } from 'react';

import './components.css';

interface Props {
  title: string;
  hint?: string;
  icon?: ReactNode;
  // The way out (a button that clears filters, adds the first record).
  children?: ReactNode;
  testId?: string;
}

// What a list shows when it has nothing to show.
export function EmptyState({ title, hint, icon, children, testId }: Props) {
  return (
    <div className="ui-empty" data-testid={testId}>
      {icon && (
        <span className="ui-empty-icon" aria-hidden="true">
          {icon}
        </span>
      )}
      <p className="ui-empty-title">{title}</p>
      {hint && <p className="ui-empty-hint">{hint}</p>}
      {children && <div className="ui-empty-actions">{children}</div>}
    </div>
  );
}
