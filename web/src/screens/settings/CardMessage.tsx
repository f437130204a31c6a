export interface Message {
  kind: 'ok' | 'error';
  text: string;
}

// The outcome line under a settings form: what went wrong, or what was done.
export function CardMessage({ message }: { message: Message | null }) {
  return (
    <p
      className={`card-message${message ? ` is-${message.kind}` : ''}`}
      role={message?.kind === 'error' ? 'alert' : 'status'}
      data-testid="card-message"
    >
      {message?.text ?? ''}
    </p>
  );
}
