import { useEffect, useRef, useState } from 'react';

import { call } from '../../../lib/api';
import type { CodeMatch } from '../../../lib/contract/index.gen';

// What the core says of the code in the box, asked again on every change of
// it. Every text takes a new turn and an answer is kept only while its turn
// is the latest, so a slow answer for an earlier text never replaces the
// answer for what the box holds now. Null until the first answer, and while
// the core cannot be asked (the box then works as before: Enter still adds).
export function useCodeMatch(code: string): CodeMatch | null {
  const [match, setMatch] = useState<CodeMatch | null>(null);
  const latest = useRef(0);
  useEffect(() => {
    const turn = ++latest.current;
    call('matchCode', code).then(
      (answer) => {
        if (turn === latest.current) setMatch(answer);
      },
      () => {
        if (turn === latest.current) setMatch(null);
      },
    );
  }, [code]);
  useEffect(
    () => () => {
      // Answers arriving after the box is gone are dropped.
      latest.current += 1;
    },
    [],
  );
  return match;
}
