import { forwardRef, useId, type InputHTMLAttributes, type ReactNode } from 'react';

import { useFieldError } from '../lib/fieldErrors';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'id'>;

export interface TextFieldProps extends InputProps {
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  // Shown under the field while there is no error.
  hint?: ReactNode;
  // Shown under the field in place of the hint, and read out as soon as it
  // appears. Without one, a refusal of the surrounding form on this field's
  // `name` is shown (FieldErrorScope).
  error?: string | null;
  testId?: string;
  // The label is still read out, but not shown.
  hideLabel?: boolean;
  // Something at the end of the field (a unit, a scan button, a tick).
  after?: ReactNode;
}

// A labelled one-line text field; the text goes to the core as typed. Every
// other input attribute (autoComplete, inputMode, maxLength...) is passed on.
export const TextField = forwardRef<HTMLInputElement, TextFieldProps>(function TextField(
  { label, value, onChange, hint, error: own, testId, hideLabel, after, type, ...rest },
  ref,
) {
  const fromForm = useFieldError(rest.name);
  const error = own ?? fromForm;
  const id = useId();
  const noteId = `${id}-note`;
  const note = error || hint;
  return (
    <div className={`field${error ? ' has-error' : ''}`}>
      <label className={hideLabel ? 'visually-hidden' : 'field-label'} htmlFor={id}>
        {label}
      </label>
      <div className="field-control">
        <input
          ref={ref}
          id={id}
          type={type ?? 'text'}
          autoComplete="off"
          spellCheck={false}
          value={value}
          aria-invalid={error ? true : undefined}
          aria-describedby={note ? noteId : undefined}
          data-testid={testId}
          onChange={(e) => onChange(e.target.value)}
          {...rest}
        />
        {after}
      </div>
      {note && (
        <p id={noteId} className={error ? 'field-error' : 'field-hint'} role={error ? 'alert' : undefined}>
          {note}
        </p>
      )}
    </div>
  );
});
