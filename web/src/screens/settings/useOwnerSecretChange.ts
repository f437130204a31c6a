import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { Secret } from '../lock/useSecret';
import type { Message } from './CardMessage';

interface Change {
  next: Secret;
  confirm: Secret;
  // Said when the current secret was left empty.
  enterCurrent: string;
  // The card's own checks of the new secret: a sentence when it will not do.
  refusal: () => Promise<string | null>;
  okText: string;
  failText: string;
}

// The outcome line and the busy state of a card that changes the owner secret,
// and the change itself: the card's checks, then the core re-encrypts the vault
// under the new secret. Both PIN cards go through here.
export function useOwnerSecretChange(current: Secret, onChanged: () => void) {
  const [message, setMessage] = useState<Message | null>(null);
  const [busy, setBusy] = useState(false);

  const change = async ({ next, confirm, enterCurrent, refusal, okText, failText }: Change) => {
    if (busy) return;
    setMessage(null);
    if (!current.value) {
      setMessage({ kind: 'error', text: enterCurrent });
      return;
    }
    setBusy(true);
    try {
      const refused = await refusal();
      if (refused) {
        setMessage({ kind: 'error', text: refused });
        return;
      }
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
    } finally {
      setBusy(false);
    }
  };

  return { message, setMessage, busy, change };
}
