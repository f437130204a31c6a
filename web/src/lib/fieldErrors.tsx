// A form's refusal shown where it can be fixed. The core says which field
// holds a save back; the sentence appears under that field, the field is
// scrolled into view and takes the focus, so the next keystroke goes where
// the fix is. A refusal no field on the screen owns is shown in the form's
// own error line instead (`looseError`), which is scrolled to the same way.
//
// Fields find their sentence by their `name` through FieldErrorScope, so a
// form only gives each field the name the core uses for it.
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from 'react';

export interface ShownRefusal {
  field: string;
  message: string;
}

const Scope = createContext<ShownRefusal | null>(null);

// The sentence for the field called `name` inside the nearest scope, if any.
export function useFieldError(name: string | undefined): string | null {
  const refusal = useContext(Scope);
  return name && refusal?.field === name ? refusal.message : null;
}

// Gives the fields inside it the refusal to look their sentence up in.
export function FieldErrorScope({ refusal, children }: { refusal: ShownRefusal | null; children: ReactNode }) {
  return <Scope.Provider value={refusal}>{children}</Scope.Provider>;
}

const LOOSE_ERROR_ATTR = 'data-form-error';

// The form's own error line, for a refusal no field owns.
export function FormErrorLine({ message, testId }: { message: string | null; testId?: string }) {
  if (!message) return null;
  return (
    <p className="field-error" role="alert" tabIndex={-1} data-form-error="" data-testid={testId}>
      {message}
    </p>
  );
}

export interface FieldErrors<E extends HTMLElement> {
  // The element that holds the form's fields and its error line.
  rootRef: React.RefObject<E | null>;
  refusal: ShownRefusal | null;
  // The refusal when no field on the screen carries its name (for FormErrorLine).
  looseError: string | null;
  // Shows a refusal (field "" for one that belongs to the whole form).
  show: (field: string, message: string) => void;
  // Drops the refusal: every one, or only the one on `field`.
  clear: (field?: string) => void;
}

export function useFieldErrors<E extends HTMLElement = HTMLElement>(): FieldErrors<E> {
  const rootRef = useRef<E>(null);
  const [refusal, setRefusal] = useState<ShownRefusal | null>(null);
  const [loose, setLoose] = useState(false);
  // Counts every show, so the same refusal twice still brings its field back.
  const [shown, setShown] = useState(0);

  useEffect(() => {
    const root = rootRef.current;
    if (!refusal || !root) return;
    const field = refusal.field ? root.querySelector<HTMLElement>(`[name="${CSS.escape(refusal.field)}"]`) : null;
    const target = field ?? root.querySelector<HTMLElement>(`[${LOOSE_ERROR_ATTR}]`);
    if (field && loose) setLoose(false);
    // No field owns it and the line is not drawn yet: draw it, then come back.
    if (!target) {
      if (!loose) setLoose(true);
      return;
    }
    target.scrollIntoView({ block: 'center' });
    target.focus({ preventScroll: true });
  }, [refusal, shown, loose]);

  const show = useCallback((field: string, message: string) => {
    setRefusal({ field, message });
    setShown((n) => n + 1);
  }, []);
  const clear = useCallback((field?: string) => {
    setRefusal((r) => (r && (field === undefined || r.field === field) ? null : r));
  }, []);

  return { rootRef, refusal, looseError: refusal && (loose || !refusal.field) ? refusal.message : null, show, clear };
}
