import { call } from '../lib/api';
import { useCoreQuery } from '../lib/useCore';

interface Props {
  value: number | undefined;
  className?: string;
  testId?: string;
}

// An amount in rupees as the core writes it (₹12,34,567.50).
export function Money({ value, className, testId }: Props) {
  const text = useInr(value);
  return (
    <span className={`money${className ? ` ${className}` : ''}`} data-testid={testId}>
      {text ?? '—'}
    </span>
  );
}

// The core's money text for an amount; undefined until it arrives.
export function useInr(value: number | undefined): string | undefined {
  const { data } = useCoreQuery(() => (value === undefined ? Promise.resolve(undefined) : call('inr', value)), [value]);
  return value === undefined ? undefined : data;
}
