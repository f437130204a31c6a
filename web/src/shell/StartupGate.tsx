import type { ReactNode } from 'react';

import { BusinessPicker } from '../screens/business/BusinessPicker';
import { GatePage } from '../screens/lock/GatePage';
import { LockScreen } from '../screens/lock/LockScreen';
import { OnboardingWizard } from '../screens/onboarding/OnboardingWizard';
import { useT } from './i18n';
import { useShellState } from './shellState';
import { StartupMessage } from './StartupMessage';

// Shows exactly one of, in this order: loading; the vault set-up on a device
// without a vault; the lock screen; naming the business when none is named
// yet (the set-up wizard); the business picker when asked for; otherwise the app itself.
export function StartupGate({ children }: { children: ReactNode }) {
  const t = useT();
  const { fields, error } = useShellState();
  if (!fields) return <StartupMessage error={error} text={t('shell_loading')} />;
  if (!fields.hydrated) return <StartupMessage error={error} text={t('shell_loading')} />;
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
