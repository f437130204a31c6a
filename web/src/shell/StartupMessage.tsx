// Shown before the texts arrive (then these few words are the only fixed
// English of the shell), and while the core is still reading its data.
export function StartupMessage({ error, text }: { error: string | null; text?: string }) {
  return (
    <div className="startup" role={error ? 'alert' : 'status'}>
      <span className="brand-mark" aria-hidden="true">
        B
      </span>
      <p data-testid="startup">{error ?? text ?? 'Starting Brisko…'}</p>
    </div>
  );
}
