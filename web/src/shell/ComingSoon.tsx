import { Construction } from 'lucide-react';

import { useT } from './i18n';

// What a screen that is not built yet shows: its name and nothing more.
export function ComingSoon({ labelKey }: { labelKey: string }) {
  const t = useT();
  const name = t(labelKey);
  return (
    <section className="page coming-soon" aria-labelledby="coming-soon-title">
      <h1 id="coming-soon-title" className="page-title">
        {name}
      </h1>
      <div className="panel empty-panel">
        <Construction size={28} strokeWidth={1.5} aria-hidden="true" />
        <p className="empty-title">{t('shell_coming_soon')}</p>
        <p className="muted">{t('shell_coming_soon_sub', { screen: name })}</p>
      </div>
    </section>
  );
}
