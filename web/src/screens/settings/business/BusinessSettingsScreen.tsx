import { useEffect } from 'react';
import { useLocation } from 'react-router';

import type { BankAccount, Branch } from '../../../lib/contract/index.gen';
import { FieldErrorScope } from '../../../lib/fieldErrors';
import { useT } from '../../../shell/i18n';
import { Toast } from '../../../ui/Toast';
import { SettingsPage } from '../SettingsPage';
import { AdviceCard } from './AdviceCard';
import { BankCard } from './BankCard';
import { BranchesCard } from './BranchesCard';
import { BrandCard } from './BrandCard';
import { DangerCard } from './DangerCard';
import { MailCard } from './MailCard';
import { ProfileCard } from './ProfileCard';
import { TeamCard } from './TeamCard';
import { UpiCard } from './UpiCard';
import { text, useBusinessView } from './useBusinessView';
import '../settings.css';
import './business.css';

// Settings → Business: what goes on bills, receipts and invoices. Every
// change is applied at once through the core.
export function BusinessSettingsScreen() {
  const t = useT();
  const { data: view, error, save, refusals } = useBusinessView();
  const { hash } = useLocation();

  // Arriving from the settings home's "Danger zone" line.
  const ready = view !== undefined;
  useEffect(() => {
    if (!ready || hash !== '#danger') return undefined;
    // After the frame has settled on the new screen (it moves the focus there).
    const timer = window.setTimeout(() => document.getElementById('danger')?.scrollIntoView({ block: 'center' }), 60);
    return () => window.clearTimeout(timer);
  }, [ready, hash]);

  return (
    <SettingsPage title={t('st_sec_business')} sub={t('st_biz_sub')} titleId="biz-settings-title">
      {!view ? (
        <p className={error ? 'field-error' : 'muted'} role={error ? 'alert' : undefined}>
          {error ?? t('shell_loading')}
        </p>
      ) : (
        <FieldErrorScope refusal={refusals.refusal}>
          <div className="biz-settings" ref={refusals.rootRef}>
            <ProfileCard view={view} save={save} />
            <BrandCard view={view} save={save} />
            <BankCard accounts={view.bankAccounts as BankAccount[]} />
            <TeamCard mode={text(view.profile, 'staffMode')} />
            <BranchesCard branches={(Array.isArray(view.profile.branches) ? view.profile.branches : []) as Branch[]} />
            <AdviceCard />
            <UpiCard view={view} save={save} />
            <MailCard view={view} save={save} />
            <DangerCard onlyBusiness={view.onlyBusiness} />
          </div>
        </FieldErrorScope>
      )}
      <Toast message={refusals.looseError} onDone={() => refusals.clear()} stay={5000} />
    </SettingsPage>
  );
}
