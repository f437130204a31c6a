import { ChevronRight } from 'lucide-react';
import { Link } from 'react-router';

import { useOp } from '../../lib/useCore';
import { clockTime } from '../../lib/format';
import { SETTINGS_SECTIONS as SECTIONS } from '../../shell/places';
import { useLang, useT } from '../../shell/i18n';
import { PageHeader } from '../../ui/PageHeader';
import './settings.css';

// The settings home: one line per section, for the owner only.
export function SettingsScreen() {
  const t = useT();
  const [lang] = useLang();
  const overview = useOp('settingsOverview');
  const data = overview.data;

  if (data && !data.owner) {
    return (
      <section className="page" aria-labelledby="settings-title">
        <PageHeader title={t('st_title')} titleId="settings-title" />
        <p className="panel muted" data-testid="settings-owner-only">
          {t('st_owner_only')}
        </p>
      </section>
    );
  }

  return (
    <section className="page" aria-labelledby="settings-title">
      <PageHeader
        title={t('st_title')}
        titleId="settings-title"
        sub={data?.lastSaved ? t('st_autosave', { time: clockTime(data.lastSaved, lang) }) : t('st_autosave_idle')}
      />
      <ul className="settings-sections" data-testid="settings-sections">
        {SECTIONS.map((s) => {
          const Icon = s.icon;
          const inner = (
            <>
              <span className={`settings-section-mark${s.danger ? ' is-danger' : ''}`} aria-hidden="true">
                <Icon size={20} />
              </span>
              <span className="settings-section-text">
                <span className="settings-section-title">{t(`st_sec_${s.key}`)}</span>
                <span className="settings-section-sub">{t(`st_sec_${s.key}_sub`)}</span>
              </span>
              {s.to ? (
                <ChevronRight size={18} aria-hidden="true" className="settings-section-go" />
              ) : (
                <span className="badge settings-later">{t('shell_coming_soon')}</span>
              )}
            </>
          );
          return (
            <li key={s.key}>
              {s.to ? (
                <Link to={s.to} className="settings-section" data-testid={`settings-${s.key}`}>
                  {inner}
                </Link>
              ) : (
                <div className="settings-section is-later" data-testid={`settings-${s.key}`}>
                  {inner}
                </div>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
