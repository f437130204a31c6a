import type { ReactNode } from 'react';

import type { AccountView } from '../lib/contract/account.gen';

import { BusinessPicker } from '../screens/business/BusinessPicker';
import { GatePage } from '../screens/lock/GatePage';
import { LockScreen } from '../screens/lock/LockScreen';
import { OnboardingWizard } from '../screens/onboarding/OnboardingWizard';
import { AccountServices } from '../screens/signin/AccountServices';
import { SignInScreen } from '../screens/signin/SignInScreen';
import { useAccount } from '../screens/signin/useAccount';
import { VerifyEmailScreen } from '../screens/signin/VerifyEmailScreen';
import { useT } from './i18n';
import { useShellState } from './shellState';
import { StartupMessage } from './StartupMessage';

// Shows exactly one of, in this order: loading; signing in to the service
// and verifying this device (only when a service is configured, and not
// after "Use this device only"); the vault set-up on a device
// without a vault; the lock screen; naming the business when none is named
// yet (the set-up wizard); the business picker when asked for; otherwise the app itself.
export function StartupGate({ children }: { children: ReactNode }) {
  const query = useAccount();
  // Without an answer about the account the program works as without a service.
  const account = query.data ?? (query.error ? NO_SERVICE : undefined);
  const signedIn = account?.status === 'signedIn' ? (account.user?.uid ?? null) : null;
  return (
    <>
      <AccountServices uid={signedIn} />
      <GateScreens account={account}>{children}</GateScreens>
    </>
  );
}

const NO_SERVICE: AccountView = { online: false, site: '', status: 'signedOut', user: null, fresh: false, skipped: false };

function GateScreens({ account, children }: { account: AccountView | undefined; children: ReactNode }) {
  const t = useT();
  const { fields, error } = useShellState();
  if (!fields) return <StartupMessage error={error} text={t('shell_loading')} />;
  if (!fields.hydrated || !account) return <StartupMessage error={error} text={t('shell_loading')} />;
  if (account.online && !account.skipped) {
    if (account.status === 'signedOut') return <SignInScreen account={account} />;
    if (account.status === 'verify') return <VerifyEmailScreen account={account} />;
  }
  if (!fields.hasVault) return <LockScreen mode="setup" />;
  if (fields.locked) return <LockScreen mode="unlock" />;
  const name = fields.business?.name;
  if (fields.businesses.length === 0 || typeof name !== 'string' || name === '') {
    return (
      <GatePage labelledBy="ob-title" wide>
        <OnboardingWizard titleId="ob-title" />
      </GatePage>
    );
  }
  if (fields.pickBiz) return <BusinessPicker />;
  return <>{children}</>;
}
