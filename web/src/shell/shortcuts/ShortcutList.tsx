import { Dialog } from '../Dialog';
import { useT } from '../i18n';
import { useNav } from '../navState';
import { useShortcuts } from './ShortcutProvider';

// "Keyboard shortcuts": every shortcut by group with its keys, or "Off".
export function ShortcutList({ onClose }: { onClose: () => void }) {
  const t = useT();
  const { view: nav } = useNav();
  const { view } = useShortcuts();
  const items = view?.items ?? [];
  const groups: { key: string; rows: typeof items }[] = [];
  for (const item of items) {
    const last = groups[groups.length - 1];
    if (last && last.key === item.groupKey) last.rows.push(item);
    else groups.push({ key: item.groupKey, rows: [item] });
  }
  const label = (id: string, labelKey: string) => {
    const nth = /^nav\.([1-9])$/.exec(id);
    const app = nth ? nav?.sidebar[Number(nth[1]) - 1] : undefined;
    return app ? t('sc_goto_app', { name: t(app.labelKey) }) : t(labelKey);
  };
  return (
    <Dialog title={t('sc_list_title')} onClose={onClose} className="shortcut-list" testId="shortcut-list" describedBy="shortcut-list-note">
      <div className="shortcut-groups">
        {groups.map((g) => (
          <section key={g.key} className="shortcut-group" aria-labelledby={`sc-group-${g.key}`}>
            <h3 id={`sc-group-${g.key}`} className="shortcut-group-title">
              {t(g.key)}
            </h3>
            <dl className="shortcut-rows">
              {g.rows.map((r) => (
                <div key={r.id} className="shortcut-row">
                  <dt>{label(r.id, r.labelKey)}</dt>
                  <dd>{r.combo ? <kbd className="kbd">{r.combo}</kbd> : <span className="muted">{t('sc_off')}</span>}</dd>
                </div>
              ))}
            </dl>
          </section>
        ))}
      </div>
      <p id="shortcut-list-note" className="muted shortcut-note">
        {t('sc_list_note')}
      </p>
    </Dialog>
  );
}
