import type { ReactNode } from 'react';

import { ConnectionBanner } from '../../shell/ConnectionBanner';

// The page around the screens shown before the app opens: one card in the
// middle, with the connection message above it.
export function GatePage({ labelledBy, children, wide }: { labelledBy: string; children: ReactNode; wide?: boolean }) {
  return (
    <div className="gate">
      <div className={`gate-inner${wide ? ' is-wide' : ''}`}>
        <ConnectionBanner />
        <main className="gate-card" aria-labelledby={labelledBy}>
          {children}
        </main>
      </div>
    </div>
  );
}
