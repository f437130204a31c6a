import { Check } from 'lucide-react';

import { useT } from '../../../shell/i18n';
import { useLanguageChoice } from '../../../shell/useLanguageChoice';

// The languages the app offers, each under its own name.
export function LanguageCard() {
  const t = useT();
  const { lang, langs, choose, failure } = useLanguageChoice();
  return (
    <div className="panel appearance-card" data-testid="language-card">
      <h2 className="appearance-card-title" id="language-title">
        {t('appear_language')}
      </h2>
      <div className="lang-grid" role="group" aria-labelledby="language-title">
        {(langs ?? []).map((l) => (
          <button
            key={l.code}
            type="button"
            lang={l.code}
            className={`lang-item${l.code === lang ? ' is-selected' : ''}`}
            aria-pressed={l.code === lang}
            onClick={() => choose(l.code)}
          >
            <span>{l.label}</span>
            {l.code === lang && <Check size={16} aria-hidden="true" />}
          </button>
        ))}
      </div>
      {langs && <p className="muted appearance-note">{t('appear_lang_note', { n: langs.length })}</p>}
      {failure && (
        <p className="field-error" role="alert">
          {failure}
        </p>
      )}
    </div>
  );
}
