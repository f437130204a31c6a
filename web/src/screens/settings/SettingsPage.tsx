import { ArrowLeft } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router';

import { useT } from '../../shell/i18n';

interface Props {
  title: string;
  titleId: string;
  sub?: string;
  children: ReactNode;
}

// A settings section's page: the way back to Settings, its title and its cards.
export function SettingsPage({ title, titleId, sub, children }: Props) {
  const t = useT();
  return (
    <section className="page" aria-labelledby={titleId}>
      <div className="settings-page-head">
        <Link to="/settings" className="settings-back">
          <ArrowLeft size={16} aria-hidden="true" />
          <span>{t('st_title')}</span>
        </Link>
        <h1 className="page-title" id={titleId}>
          {title}
        </h1>
        {sub && <p className="page-sub">{sub}</p>}
      </div>
      {children}
    </section>
  );
}
