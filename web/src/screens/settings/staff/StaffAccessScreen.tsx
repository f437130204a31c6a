import { useEffect } from 'react';

import { call } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { useShellState } from '../../../shell/shellState';
import { useAccount } from '../../signin/useAccount';
import { SettingsPage } from '../SettingsPage';
import { AccountCard } from './AccountCard';
import { WebsiteCard } from './WebsiteCard';
import '../settings.css';
import './staff.css';

// Settings → Staff & access: the account this device is signed in with and
// the website linked to the open business. Without a service address both
// are hidden and the page says the device works on its own.
export function StaffAccessScreen() {
  const t = useT();
  const account = useAccount().data;
  const { fields } = useShellState();
  const owner = fields?.session?.kind !== 'staff';
  const linked = Boolean(account?.online && account.status === 'signedIn' && owner);
  // The site learns the business's details when the settings open.
  useEffect(() => {
    if (linked) call('registerWebsiteProfile').catch(() => undefined);
  }, [linked]);
  return (
    <SettingsPage title={t('sa_title')} sub={t('sa_sub')} titleId="staff-title">
      <div className="settings-cards">
        {account?.online ? <AccountCard account={account} /> : <p className="panel muted">{t('acc_local_only')}</p>}
        {linked && <WebsiteCard />}
      </div>
    </SettingsPage>
  );
}
