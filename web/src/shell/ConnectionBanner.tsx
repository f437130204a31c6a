import { WifiOff } from 'lucide-react';

import type { Connection } from '../lib/api';
import { useConnection } from '../lib/useCore';
import { useT } from './i18n';

const KEYS: Record<Exclude<Connection, 'ok'>, string> = {
  unreachable: 'shell_unreachable',
  denied: 'shell_denied',
  'no-key': 'shell_no_key',
};

// A plain message at the top of every screen while the core cannot be reached.
export function ConnectionBanner() {
  const t = useT();
  const state = useConnection();
  if (state === 'ok') return null;
  return (
    <div className="banner banner-danger" role="alert" data-testid="connection-banner">
      <WifiOff size={18} aria-hidden="true" />
      <span>{t(KEYS[state])}</span>
    </div>
  );
}
