import { useEffect } from 'react';

interface Props {
  message: string | null;
  // Changes with every new message, so the same words said twice stay their full time.
  stamp?: number;
  onDone: () => void;
  // How long the message stays, in milliseconds.
  stay?: number;
}

// A short note at the bottom of the screen after something happened.
export function Toast({ message, stamp, onDone, stay = 2600 }: Props) {
  useEffect(() => {
    if (!message) return undefined;
    const timer = window.setTimeout(onDone, stay);
    return () => window.clearTimeout(timer);
  }, [message, stamp, onDone, stay]);
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {message && (
        <div className="toast" data-testid="toast">
          {message}
        </div>
      )}
    </div>
  );
}
