// Shown before the texts arrive. The catalogue is not loaded yet, so these
// few words are the only fixed English of the shell.
export function StartupMessage({ error }: { error: string | null }) {
  return (
    <div className="startup" role={error ? 'alert' : 'status'}>
      <span className="brand-mark" aria-hidden="true">
        B
      </span>
      <p data-testid="startup">{error ?? 'Starting Brisko…'}</p>
    </div>
  );
}
