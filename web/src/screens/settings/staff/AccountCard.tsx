import { LogOut } from 'lucide-react';
import { useState } from 'react';
import { useNavigate } from 'react-router';

import { call, errorText } from '../../../lib/api';
import type { AccountView } from '../../../lib/contract/account.gen';
import { Dialog } from '../../../shell/Dialog';
import { useT } from '../../../shell/i18n';
import { Badge } from '../../../ui/Badge';
import { Button } from '../../../ui/Button';

// The signed-in account and "Log out", which locks the businesses and
// returns to the sign-in screen, and after the next sign-in to the start
// page. A refused lock (changes the disk would not take) is said in the
// dialog, which then offers to lose them.
export function AccountCard({ account }: { account: AccountView }) {
  const t = useT();
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const navigate = useNavigate();
  const user = account.user;

  const logOut = async (discard: boolean) => {
    setBusy(true);
    try {
      await call('signOutAccount', discard);
      navigate('/');
    } catch (err) {
      setRefusal(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  if (!user) {
    return (
      <div className="panel settings-card" data-testid="account-card">
        <h3 className="settings-card-title">{t('acc_title')}</h3>
        <p className="muted">{t('acc_local_only')}</p>
        <div>
          <Button onClick={() => logOut(false)} disabled={busy} data-testid="account-sign-in">
            {t('acc_sign_in')}
          </Button>
        </div>
      </div>
    );
  }
  return (
    <div className="panel settings-card" data-testid="account-card">
      <div className="settings-card-head">
        <h3 className="settings-card-title">{t('acc_title')}</h3>
        <Badge tone="ok">{t('acc_signed_in')}</Badge>
      </div>
      <p className="account-name">{user.name}</p>
      <p className="muted">{user.email}</p>
      <div>
        <Button icon={<LogOut size={16} aria-hidden="true" />} onClick={() => setAsking(true)} data-testid="account-logout">
          {t('acc_logout')}
        </Button>
      </div>
      {asking && (
        <Dialog title={t('acc_logout_title')} onClose={() => setAsking(false)} testId="account-logout-confirm">
          <p className="shell-dialog-text">{t('acc_logout_text', { email: user.email })}</p>
          {refusal && (
            <p className="field-error" role="alert">
              {refusal}
            </p>
          )}
          <div className="shell-dialog-actions">
            <Button onClick={() => setAsking(false)} data-autofocus>
              {t('acc_stay')}
            </Button>
            <Button variant="danger" disabled={busy} onClick={() => logOut(refusal !== null)} data-testid="account-logout-yes">
              {refusal ? t('mo_logout_anyway') : t('acc_logout')}
            </Button>
          </div>
        </Dialog>
      )}
    </div>
  );
}
