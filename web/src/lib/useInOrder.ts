import { useMemo, useRef } from 'react';

export interface InOrder {
  // Runs `work` once everything handed in before it has finished (failed
  // work included), and gives its outcome.
  run: <T>(work: () => T | Promise<T>) => Promise<T>;
  // Waits until everything handed in so far has finished.
  settled: () => Promise<void>;
}

// Work that must run one piece after another, each on what the one before
// left: calls that take the answer of the call before, so that answers
// coming back out of order can never undo a later step.
export function useInOrder(): InOrder {
  const tail = useRef<Promise<unknown>>(Promise.resolve());
  return useMemo<InOrder>(
    () => ({
      run: <T>(work: () => T | Promise<T>) => {
        const next = tail.current.then(work);
        // The next piece waits for this one however it ends.
        tail.current = next.catch(() => undefined);
        return next;
      },
      settled: async () => {
        await tail.current;
      },
    }),
    [],
  );
}
