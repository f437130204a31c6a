import type { LangCode } from '../lib/contract/index.gen';
import { SelectField } from '../ui/SelectField';
import { useT } from './i18n';
import { useLanguageChoice } from './useLanguageChoice';

// The language as a small drop-down, for screens shown before the settings
// can be reached (signing in): each language under its own name.
export function LanguageSelect() {
  const t = useT();
  const { lang, langs, choose, failure } = useLanguageChoice();
  if (!langs) return null;
  return (
    <div className="language-select">
      <SelectField
        label={t('appear_language')}
        hideLabel
        value={lang}
        options={langs.map((l) => ({ value: l.code, label: l.label }))}
        onChange={(code) => choose(code as LangCode)}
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
