import { Archive, ArchiveRestore, Trash2 } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { Dialog } from '../../shell/Dialog';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';
import { TextField } from '../../ui/TextField';
import { useSelection } from './useInventory';

interface Props {
  ids: readonly string[];
  categories: readonly string[];
  onClose: () => void;
  // The selection is finished with (after a change to all of them).
  onDone: () => void;
  say: (text: string) => void;
}

// One change to every selected item: a category or supplier, archive or
// restore, or delete them all.
export function BulkDialog({ ids, categories, onClose, onDone, say }: Props) {
  const t = useT();
  const sel = useSelection(ids).data;
  const count = sel?.count ?? ids.length;
  const [category, setCategory] = useState('');
  const [supplier, setSupplier] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);

  const finish = (n: number, key: string) => {
    say(t(key, { n }));
    onDone();
    onClose();
  };

  const apply = async (patch: { category?: string; supplier?: string; status?: 'active' | 'archived' }, key: string) => {
    setError(null);
    try {
      finish(await call('bulkUpdateProducts', [...ids], patch), key);
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  const remove = async (): Promise<string | null> => {
    try {
      finish(await call('bulkDeleteProducts', [...ids]), 'bk_deleted');
      return null;
    } catch (err: unknown) {
      return errorText(err);
    }
  };

  const listId = 'bk-categories';
  return (
    <>
      <Dialog title={t('bk_title', { n: count })} onClose={onClose} testId="bk-dialog">
        <div className="iv-dialog-body">
          <form
            className="iv-inline-form"
            onSubmit={(e) => {
              e.preventDefault();
              if (category.trim()) void apply({ category }, 'bk_done_category');
            }}
          >
            <TextField label={t('bk_category')} value={category} onChange={setCategory} list={listId} testId="bk-category" data-autofocus />
            <datalist id={listId}>
              {categories.map((c) => (
                <option key={c} value={c} />
              ))}
            </datalist>
            <Button type="submit" disabled={!category.trim()}>
              {t('bk_set')}
            </Button>
          </form>
          <form
            className="iv-inline-form"
            onSubmit={(e) => {
              e.preventDefault();
              if (supplier.trim()) void apply({ supplier }, 'bk_done_supplier');
            }}
          >
            <TextField label={t('bk_supplier')} value={supplier} onChange={setSupplier} testId="bk-supplier" />
            <Button type="submit" disabled={!supplier.trim()}>
              {t('bk_set')}
            </Button>
          </form>
          {error && (
            <p className="field-error" role="alert">
              {error}
            </p>
          )}
        </div>
        <div className="iv-dialog-actions iv-bulk-actions">
          {sel?.allArchived ? (
            <Button icon={<ArchiveRestore size={16} aria-hidden="true" />} onClick={() => void apply({ status: 'active' }, 'bk_done_restored')}>
              {t('bk_restore')}
            </Button>
          ) : (
            <Button icon={<Archive size={16} aria-hidden="true" />} onClick={() => void apply({ status: 'archived' }, 'bk_done_archived')}>
              {t('bk_archive')}
            </Button>
          )}
          <Button variant="danger" icon={<Trash2 size={16} aria-hidden="true" />} onClick={() => setConfirming(true)} data-testid="bk-delete">
            {t('bk_delete')}
          </Button>
        </div>
      </Dialog>
      {confirming && (
        <ConfirmDialog
          title={t(count === 1 ? 'bk_confirm_delete_one' : 'bk_confirm_delete', { n: count })}
          confirmLabel={t('bk_delete')}
          onConfirm={remove}
          onClose={() => setConfirming(false)}
          danger
          testId="bk-confirm"
        />
      )}
    </>
  );
}
