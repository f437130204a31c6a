import { RotateCcw } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../../lib/api';
import type { ShortcutItem } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { useShortcuts } from '../../../shell/shortcuts/ShortcutProvider';
import { Button } from '../../../ui/Button';
import { PageHeader } from '../../../ui/PageHeader';
import { ShortcutRow } from './ShortcutRow';
import './shortcuts.css';

// Settings → Keyboard shortcuts: every action with its keys, changed one at
// a time by pressing the new keys; saved with the business.
export function ShortcutsScreen() {
  const t = useT();
  const { view, comboFor } = useShortcuts();
  const [capturing, setCapturing] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const items = view?.items ?? [];
  const groups: { key: string; rows: ShortcutItem[] }[] = [];
  for (const item of items) {
    const last = groups[groups.length - 1];
    if (last && last.key === item.groupKey) last.rows.push(item);
    else groups.push({ key: item.groupKey, rows: [item] });
  }
  const changed = view?.changedCount ?? 0;
  const resetAll = () => {
    setFailure(null);
    call('resetShortcuts').catch((err: unknown) => setFailure(errorText(err)));
  };
  const helpCombo = comboFor('app.help') || items.find((i) => i.id === 'app.help')?.default || '';

  return (
    <section className="page shortcuts-page" aria-labelledby="shortcuts-title">
      <PageHeader title={t('sc_title')} titleId="shortcuts-title" sub={t('sc_sub')}>
        <Button icon={<RotateCcw size={16} aria-hidden="true" />} disabled={changed === 0} onClick={resetAll}>
          {t('sc_reset_all', { n: changed })}
        </Button>
      </PageHeader>
      {failure && (
        <p className="field-error" role="alert">
          {failure}
        </p>
      )}
      {groups.map((g) => (
        <section key={g.key} className="panel shortcut-card" aria-labelledby={`sc-card-${g.key}`}>
          <h2 id={`sc-card-${g.key}`} className="shortcut-card-title">
            {t(g.key)}
          </h2>
          <ul className="shortcut-table">
            {g.rows.map((item) => (
              <ShortcutRow
                key={item.id}
                item={item}
                capturing={capturing === item.id}
                onCapture={(on) => setCapturing(on ? item.id : null)}
              />
            ))}
          </ul>
        </section>
      ))}
      <div className="shortcut-notes muted">
        <p>{t('sc_note_help', { combo: helpCombo })}</p>
        <p>{t('sc_note_sidebar')}</p>
      </div>
    </section>
  );
}
