import { LogOut } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../lib/api';
import { Button } from '../ui/Button';
import { Dialog } from './Dialog';
import { useT } from './i18n';
import { useShellState } from './shellState';

// "Log out" after its confirmation: locks the app, so the PIN opens it again.
export function LogoutButton({ className }: { className?: string }) {
  const t = useT();
  const { refresh } = useShellState();
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const logOut = () => {
    setBusy(true);
    setFailure(null);
    call('lock')
      .then(refresh, (err: unknown) => setFailure(errorText(err)))
      .finally(() => setBusy(false));
  };
  return (
    <>
      <Button
        variant="secondary"
        className={className}
        icon={<LogOut size={16} aria-hidden="true" />}
        onClick={() => setAsking(true)}
        data-testid="logout"
      >
        {t('mo_logout')}
      </Button>
      {asking && (
        <Dialog title={t('mo_logout')} onClose={() => setAsking(false)} testId="logout-confirm">
          <p className="shell-dialog-text">{t('mo_logout_confirm')}</p>
          {failure && (
            <p className="field-error" role="alert">
              {failure}
            </p>
          )}
          <div className="shell-dialog-actions">
            <Button onClick={() => setAsking(false)} data-autofocus>
              {t('nav_cancel')}
            </Button>
            <Button variant="danger" disabled={busy} onClick={logOut}>
              {t('mo_logout')}
            </Button>
          </div>
        </Dialog>
      )}
    </>
  );
}
