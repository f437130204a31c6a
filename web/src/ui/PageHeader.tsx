import type { ReactNode } from 'react';

interface Props {
  title: string;
  titleId?: string;
  sub?: string;
  children?: ReactNode;
}

export function PageHeader({ title, titleId, sub, children }: Props) {
  return (
    <div className="page-header">
      <div>
        <h1 className="page-title" id={titleId}>{title}</h1>
        {sub && <p className="page-sub">{sub}</p>}
      </div>
      {children && <div className="page-actions">{children}</div>}
    </div>
  );
}
