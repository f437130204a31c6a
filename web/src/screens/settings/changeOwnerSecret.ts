import { call, errorText } from '../../lib/api';
import type { useSecret } from '../lock/useSecret';
import type { Message } from './CardMessage';

type Secret = ReturnType<typeof useSecret>;

interface Change {
  current: Secret;
  next: Secret;
  confirm: Secret;
  okText: string;
  failText: string;
  setMessage: (m: Message | null) => void;
  onChanged: () => void;
}

// Asks the core to re-encrypt the vault under the new secret and reports the
// outcome on the card; both PIN cards end their checks here.
export async function changeOwnerSecret({ current, next, confirm, okText, failText, setMessage, onChanged }: Change) {
  try {
    const outcome = await call('changeOwnerPinWithCurrent', current.value, next.value);
    if (outcome.ok) {
      current.clear();
      next.clear();
      confirm.clear();
      setMessage({ kind: 'ok', text: okText });
      onChanged();
    } else {
      setMessage({ kind: 'error', text: outcome.error || failText });
    }
  } catch (err: unknown) {
    setMessage({ kind: 'error', text: errorText(err) || failText });
  }
}
