import { useEffect, useState } from 'react';

import { call } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { useShellState } from '../../../shell/shellState';
import { AppPinCard } from '../AppPinCard';
import { OwnerPinCard } from '../OwnerPinCard';
import { SettingsPage } from '../SettingsPage';
import '../settings.css';

// Settings → Security: the owner PIN and the secret every business on the device opens with.
export function SecurityScreen() {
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
    <SettingsPage title={t('sec_title')} sub={t('sec_sub')} titleId="security-title">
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
    </SettingsPage>
  );
}
