import { forwardRef, useId } from 'react';

interface Props {
  label: string;
  value: string;
  onChange: (value: string) => void;
  // A password takes any characters; a number PIN brings up the number keys.
  isPassword: boolean;
  autoComplete: 'current-password' | 'new-password';
  error?: string | null;
  testId?: string;
  autoFocus?: boolean;
  disabled?: boolean;
}

// A labelled field for a PIN or a password; what is typed is never shown.
export const SecretField = forwardRef<HTMLInputElement, Props>(function SecretField(
  { label, value, onChange, isPassword, autoComplete, error, testId, autoFocus, disabled },
  ref,
) {
  const id = useId();
  const errorId = `${id}-error`;
  return (
    <div className={`field${error ? ' has-error' : ''}`}>
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <div className="field-control">
        <input
          ref={ref}
          id={id}
          type="password"
          inputMode={isPassword ? 'text' : 'numeric'}
          autoComplete={autoComplete}
          spellCheck={false}
          autoCapitalize="off"
          autoFocus={autoFocus}
          disabled={disabled}
          value={value}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? errorId : undefined}
          data-testid={testId}
          onChange={(e) => onChange(e.target.value)}
        />
      </div>
      {error && (
        <p id={errorId} className="field-error">
          {error}
        </p>
      )}
    </div>
  );
});
