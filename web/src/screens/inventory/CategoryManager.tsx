import { Pencil, X } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { Dialog } from '../../shell/Dialog';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { TextField } from '../../ui/TextField';
import { RenameForm } from './RenameForm';

interface Props {
  // The categories in use, from the core.
  categories: readonly string[];
  onClose: () => void;
  say: (text: string) => void;
}

// Categories exist only as values on items: renaming (or merging into
// another name) rewrites them, removing clears them.
export function CategoryManager({ categories, onClose, say }: Props) {
  const t = useT();
  const [renaming, setRenaming] = useState<{ from: string; to: string } | null>(null);
  const [newName, setNewName] = useState('');
  const [error, setError] = useState<string | null>(null);

  const rename = async () => {
    if (!renaming) return;
    setError(null);
    try {
      const n = await call('renameCategory', renaming.from, renaming.to);
      say(t('inv_cat_renamed', { name: renaming.to.trim(), n }));
      setRenaming(null);
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  const remove = async (name: string) => {
    setError(null);
    try {
      const n = await call('removeCategory', name);
      say(t('inv_cat_removed', { name, n }));
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  return (
    <Dialog title={t('inv_cat_title')} onClose={onClose} testId="cat-dialog">
      <div className="iv-dialog-body">
        {categories.length === 0 && <p className="muted">{t('inv_cat_none')}</p>}
        <ul className="inv-rows">
          {categories.map((c) => (
            <li key={c} className="inv-row" data-testid="cat-row">
              {renaming?.from === c ? (
                <RenameForm
                  t={t}
                  label={t('inv_cat_rename_to')}
                  value={renaming.to}
                  onChange={(v) => setRenaming({ from: c, to: v })}
                  onSave={() => void rename()}
                  onCancel={() => setRenaming(null)}
                />
              ) : (
                <>
                  <span className="inv-row-grow">{c}</span>
                  <button type="button" className="icon-button" aria-label={t('inv_cat_rename_named', { name: c })} onClick={() => setRenaming({ from: c, to: c })}>
                    <Pencil size={16} aria-hidden="true" />
                  </button>
                  <button type="button" className="icon-button" aria-label={t('inv_cat_remove_named', { name: c })} onClick={() => void remove(c)}>
                    <X size={16} aria-hidden="true" />
                  </button>
                </>
              )}
            </li>
          ))}
        </ul>
        <p className="muted inv-note">{t('inv_cat_merge_hint')}</p>
        <form
          className="iv-inline-form"
          onSubmit={(e) => {
            e.preventDefault();
            if (!newName.trim()) return;
            say(t('inv_cat_ready', { name: newName.trim() }));
            setNewName('');
          }}
        >
          <TextField label={t('inv_cat_add')} value={newName} onChange={setNewName} data-autofocus />
          <Button type="submit" disabled={!newName.trim()}>
            {t('inv_cat_add_btn')}
          </Button>
        </form>
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
      </div>
    </Dialog>
  );
}
