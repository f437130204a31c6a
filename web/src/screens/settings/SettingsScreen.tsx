import { useEffect, useState } from 'react';

import { call } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { useShellState } from '../../shell/shellState';
import { PageHeader } from '../../ui/PageHeader';
import { AppPinCard } from './AppPinCard';
import { OwnerPinCard } from './OwnerPinCard';
import './settings.css';

// Settings. The security cards are built; the other groups follow.
export function SettingsScreen() {
  const t = useT();
  const { fields } = useShellState();
  const owner = fields?.session?.kind !== 'staff';
  // Whether the current secret is a password, so its field takes letters.
  const [currentIsPassword, setCurrentIsPassword] = useState(false);
  const [stamp, setStamp] = useState(0);
  useEffect(() => {
    let live = true;
    call('usesPass').then(
      (uses) => live && setCurrentIsPassword(uses),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [stamp]);
  const changed = () => setStamp((n) => n + 1);

  return (
    <section className="page" aria-labelledby="settings-title">
      <PageHeader title={t('nav_settings')} titleId="settings-title" />
      <div>
        <h2 className="settings-heading">{t('sec_title')}</h2>
        <p className="muted settings-sub">{t('sec_sub')}</p>
      </div>
      <div className="settings-cards">
        <OwnerPinCard currentIsPassword={currentIsPassword} onChanged={changed} />
        {owner ? (
          <AppPinCard currentIsPassword={currentIsPassword} onChanged={changed} />
        ) : (
          <div className="panel settings-card" data-testid="app-pin-card">
            <h3 className="settings-card-title">{t('sec_app_pin')}</h3>
            <p className="muted">{t('sec_owner_only')}</p>
          </div>
        )}
      </div>
    </section>
  );
}
