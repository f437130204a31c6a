import {
  Building2,
  ChevronRight,
  CircleHelp,
  Download,
  EyeOff,
  HardDriveDownload,
  History,
  Keyboard,
  Palette,
  Printer,
  ShieldCheck,
  TriangleAlert,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { Link } from 'react-router';

import { useOp } from '../../lib/useCore';
import { clockTime } from '../../lib/format';
import { useLang, useT } from '../../shell/i18n';
import { PageHeader } from '../../ui/PageHeader';
import './settings.css';

interface Section {
  key: string;
  icon: LucideIcon;
  // Where the section opens; none while it is not built yet.
  to?: string;
  danger?: boolean;
}

// The settings sections in the order the owner meets them.
const SECTIONS: readonly Section[] = [
  { key: 'business', icon: Building2, to: '/settings/business' },
  { key: 'security', icon: ShieldCheck, to: '/settings/security' },
  { key: 'staff', icon: Users },
  { key: 'audit', icon: History, to: '/audit' },
  { key: 'updates', icon: Download },
  { key: 'backup', icon: HardDriveDownload },
  { key: 'appearance', icon: Palette, to: '/settings/appearance' },
  { key: 'shortcuts', icon: Keyboard, to: '/settings/shortcuts' },
  { key: 'receipt', icon: Printer },
  { key: 'privacy', icon: EyeOff },
  { key: 'help', icon: CircleHelp },
  { key: 'danger', icon: TriangleAlert, to: '/settings/business#danger', danger: true },
];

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
                <span className="badge settings-later">{t('st_later')}</span>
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
