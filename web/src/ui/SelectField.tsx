import { useId } from 'react';

import { useFieldError } from '../lib/fieldErrors';

export interface SelectOption {
  value: string;
  label: string;
}

interface Props {
  label: string;
  value: string;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
  testId?: string;
  hideLabel?: boolean;
  // The form field it stands for, so a refusal of the form on it shows here.
  name?: string;
  // A refusal of this field alone, when it is stored by itself.
  error?: string | null;
  disabled?: boolean;
}

// A labelled drop-down of fixed choices.
export function SelectField({ label, value, options, onChange, testId, hideLabel, name, error: ownError, disabled }: Props) {
  const id = useId();
  const formError = useFieldError(name);
  const error = ownError ?? formError;
  return (
    <div className={`field${error ? ' has-error' : ''}`}>
      <label className={hideLabel ? 'visually-hidden' : 'field-label'} htmlFor={id}>
        {label}
      </label>
      <div className="field-control">
        <select
          id={id}
          name={name}
          className="field-select"
          value={value}
          disabled={disabled}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? `${id}-note` : undefined}
          data-testid={testId}
          onChange={(e) => onChange(e.target.value)}
        >
          {options.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))}
        </select>
      </div>
      {error && (
        <p id={`${id}-note`} className="field-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
