import { useOp } from '../../lib/useCore';

// The account as the sign-in screens and the account card show it; asked
// again whenever the core changes the account.
export function useAccount() {
  return useOp('accountView');
}
