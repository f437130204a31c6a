import { forwardRef, useId, type InputHTMLAttributes, type ReactNode } from 'react';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'id'>;

interface Props extends InputProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  hint?: ReactNode;
  error?: string | null;
  testId?: string;
  // The label is still read out, but not shown.
  hideLabel?: boolean;
  // Something at the end of the field (a unit, a scan button).
  after?: ReactNode;
}

// A labelled one-line text field; the text goes to the core as typed.
export const TextField = forwardRef<HTMLInputElement, Props>(function TextField(
  { label, value, onChange, hint, error, testId, hideLabel, after, type, ...rest },
  ref,
) {
  const id = useId();
  const hintId = `${id}-hint`;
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
          aria-describedby={hint || error ? hintId : undefined}
          data-testid={testId}
          onChange={(e) => onChange(e.target.value)}
          {...rest}
        />
        {after}
      </div>
      {(error || hint) && (
        <p id={hintId} className={error ? 'field-error' : 'field-hint'}>
          {error ?? hint}
        </p>
      )}
    </div>
  );
});
