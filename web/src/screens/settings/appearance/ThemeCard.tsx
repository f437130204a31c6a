import { useState } from 'react';

import { errorText } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { saveTheme, useTheme, type Theme } from '../../../shell/theme';
import { Choice } from '../../../ui/Choice';

export function ThemeCard() {
  const t = useT();
  const { choice } = useTheme();
  const [failure, setFailure] = useState<string | null>(null);
  const choose = (next: Theme) => {
    setFailure(null);
    saveTheme(next).catch((err: unknown) => setFailure(errorText(err)));
  };
  return (
    <div className="panel appearance-card" data-testid="theme-card">
      <h2 className="appearance-card-title">{t('appear_theme')}</h2>
      <Choice<Theme>
        label={t('appear_theme')}
        items={[
          { key: 'light', label: t('appear_light') },
          { key: 'dark', label: t('appear_dark') },
          { key: 'system', label: t('appear_system') },
        ]}
        selected={choice}
        onSelect={choose}
        testId="theme-choice"
      />
      <p className="muted appearance-note">{t('appear_theme_note')}</p>
      {failure && (
        <p className="field-error" role="alert">
          {failure}
        </p>
      )}
    </div>
  );
}
