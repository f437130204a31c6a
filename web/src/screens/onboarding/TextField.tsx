import { forwardRef, useId, type InputHTMLAttributes, type ReactNode } from 'react';

interface Props extends Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'value'> {
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  error?: string | null;
  hint?: string | null;
  testId?: string;
}

// A labelled text field with its message underneath (the error wins over the hint).
export const TextField = forwardRef<HTMLInputElement, Props>(function TextField(
  { label, value, onChange, error, hint, testId, ...rest },
  ref,
) {
  const id = useId();
  const noteId = `${id}-note`;
  const note = error ?? hint;
  return (
    <div className={`field${error ? ' has-error' : ''}`}>
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <div className="field-control">
        <input
          ref={ref}
          id={id}
          type="text"
          spellCheck={false}
          value={value}
          aria-invalid={error ? true : undefined}
          aria-describedby={note ? noteId : undefined}
          data-testid={testId}
          onChange={(e) => onChange(e.target.value)}
          {...rest}
        />
      </div>
      {note && (
        <p id={noteId} className={error ? 'field-error' : 'field-hint'} role={error ? 'alert' : undefined}>
          {note}
        </p>
      )}
    </div>
  );
});
