import type { ButtonHTMLAttributes, ReactNode } from 'react';

type Variant = 'primary' | 'secondary' | 'ghost' | 'danger';

interface Props extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: Variant;
  icon?: ReactNode;
  // The keyboard shortcut shown as a hint next to the label.
  hint?: string;
}

export function Button({ variant = 'secondary', icon, hint, className, children, type, ...rest }: Props) {
  return (
    <button type={type ?? 'button'} className={`button button-${variant}${className ? ` ${className}` : ''}`} {...rest}>
      {icon}
      {children !== undefined && <span>{children}</span>}
      {hint && (
        <kbd className="button-hint" aria-hidden="true">
          {hint}
        </kbd>
      )}
    </button>
  );
}
