import { Component, type ErrorInfo, type ReactNode } from 'react';

// Fixed in both languages, so they read the same whatever the catalogue holds.
const CRASHED = 'This page crashed. / यह पेज क्रैश हो गया।';
const SAFE = 'Go back or reopen — your data is safe. Send this screenshot on Help → WhatsApp. / वापस जाओ — डेटा सुरक्षित है।';

interface Props {
  children: ReactNode;
}
interface State {
  error: unknown;
}

function describe(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}${error.stack ? `\n${error.stack}` : ''}`;
  return String(error);
}

// Catches a screen that fails while drawing: the screen's place shows what
// happened and the first 400 characters of the error, while the header,
// the menu and every other screen keep working. The frame gives it a new key
// on every address, so moving to another screen starts afresh.
export class CrashBoundary extends Component<Props, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error ?? new Error('Unknown error') };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('A screen crashed', error, info.componentStack);
  }

  override render(): ReactNode {
    if (this.state.error === null) return this.props.children;
    return (
      <section className="page crash" role="alert" data-testid="crash-panel">
        <div className="panel crash-panel">
          <h1 className="page-title">{CRASHED}</h1>
          <p>{SAFE}</p>
          <pre className="crash-detail" data-testid="crash-detail">
            {describe(this.state.error).slice(0, 400)}
          </pre>
        </div>
      </section>
    );
  }
}
