import { forwardRef } from 'react';

import { TextField } from './TextField';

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
  readOnly?: boolean;
}

// A labelled field for a PIN or a password; what is typed is never shown.
export const SecretField = forwardRef<HTMLInputElement, Props>(function SecretField({ isPassword, ...field }, ref) {
  return <TextField ref={ref} {...field} type="password" inputMode={isPassword ? 'text' : 'numeric'} autoCapitalize="off" />;
});
