import { useState } from 'react';

import { call, errorText } from '../lib/api';
import type { LangCode } from '../lib/contract/index.gen';
import { useCoreQuery } from '../lib/useCore';
import { SelectField } from '../ui/SelectField';
import { useLang, useT } from './i18n';

// The language as a small drop-down, for screens shown before the settings
// can be reached (signing in): each language under its own name.
export function LanguageSelect() {
  const t = useT();
  const [lang, setLang] = useLang();
  const { data: langs } = useCoreQuery(() => call('langs'), []);
  const [failure, setFailure] = useState<string | null>(null);
  if (!langs) return null;
  return (
    <div className="language-select">
      <SelectField
        label={t('appear_language')}
        hideLabel
        value={lang}
        options={langs.map((l) => ({ value: l.code, label: l.label }))}
        onChange={(code) => {
          setFailure(null);
          setLang(code as LangCode).catch((err: unknown) => setFailure(errorText(err)));
        }}
        testId="language-select"
      />
      {failure && (
        <p className="field-error" role="alert">
          {failure}
        </p>
      )}
    </div>
  );
}
