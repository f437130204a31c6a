import { useState } from 'react';

import { call, errorText } from '../lib/api';
import type { LangCode } from '../lib/contract/index.gen';
import { useCoreQuery } from '../lib/useCore';
import { useLang } from './i18n';

// The languages the app offers (each under its own name, from the core), the
// one on screen, and choosing another; `failure` is the core's sentence when
// the choice could not be kept.
export function useLanguageChoice() {
  const [lang, setLang] = useLang();
  const { data: langs } = useCoreQuery(() => call('langs'), []);
  const [failure, setFailure] = useState<string | null>(null);
  const choose = (code: LangCode) => {
    setFailure(null);
    setLang(code).catch((err: unknown) => setFailure(errorText(err)));
  };
  return { lang, langs, choose, failure };
}
