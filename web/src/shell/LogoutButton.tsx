import { LogOut } from 'lucide-react';
import { useState } from 'react';

import { Button } from '../ui/Button';
import { Dialog } from './Dialog';
import { useT } from './i18n';
import { useLock } from './useLock';

// "Log out" after its confirmation: locks the app, so the PIN opens it again.
// Changes that could not be saved are lost only when the person says so.
export function LogoutButton({ className }: { className?: string }) {
  const t = useT();
  const [asking, setAsking] = useState(false);
  const locking = useLock();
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
          {locking.refusal && (
            <p className="field-error" role="alert">
              {locking.refusal}
            </p>
          )}
          <div className="shell-dialog-actions">
            <Button onClick={() => setAsking(false)} data-autofocus>
              {t('nav_cancel')}
            </Button>
            {locking.canDiscard ? (
              <Button variant="danger" disabled={locking.busy} onClick={() => locking.lock(true)}>
                {t('mo_logout_anyway')}
              </Button>
            ) : (
              <Button variant="danger" disabled={locking.busy} onClick={() => locking.lock()}>
                {t('mo_logout')}
              </Button>
            )}
          </div>
        </Dialog>
      )}
    </>
  );
}
