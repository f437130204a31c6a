import type { LucideIcon } from 'lucide-react';
import { useId, type ReactNode } from 'react';

interface Props {
  icon: LucideIcon;
  title: string;
  sub?: string;
  id?: string;
  testId: string;
  danger?: boolean;
  children: ReactNode;
}

// One card of Settings → Business.
export function Card({ icon: Icon, title, sub, id, testId, danger, children }: Props) {
  const titleId = useId();
  return (
    <section id={id} className={`panel settings-card${danger ? ' is-danger' : ''}`} aria-labelledby={titleId} data-testid={testId}>
      <div className="settings-card-head">
        <Icon size={20} aria-hidden="true" />
        <div>
          <h2 id={titleId} className="settings-card-title">
            {title}
          </h2>
          {sub && <p className="muted">{sub}</p>}
        </div>
      </div>
      {children}
    </section>
  );
}
