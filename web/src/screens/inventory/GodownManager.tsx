import { Pencil, Trash2 } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { GodownRow } from '../../lib/contract/index.gen';
import { Dialog } from '../../shell/Dialog';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';
import { SelectField } from '../../ui/SelectField';
import { TextField } from '../../ui/TextField';
import { RenameForm } from './RenameForm';
import { useGodowns } from './useInventory';

interface Props {
  onClose: () => void;
  say: (text: string) => void;
}

// Main and the named godowns: add, rename, delete, and which one the counter sells from.
export function GodownManager({ onClose, say }: Props) {
  const t = useT();
  const godowns = useGodowns().data ?? [];
  const [name, setName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const [deleting, setDeleting] = useState<GodownRow | null>(null);
  const label = (g: GodownRow) => (g.id ? g.name : t('iv_main'));

  const add = async () => {
    setError(null);
    try {
      await call('saveGodown', name);
      say(t('inv_gd_added', { name: name.trim() }));
      setName('');
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  const rename = async () => {
    if (!renaming) return;
    setError(null);
    try {
      await call('saveGodown', renaming.name, renaming.id);
      setRenaming(null);
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  const remove = async (g: GodownRow): Promise<string | null> => {
    try {
      const done = await call('deleteGodown', g.id);
      setDeleting(null);
      say(done ? t('inv_gd_deleted', { name: g.name }) : t('inv_gd_refused', { name: g.name }));
      return null;
    } catch (err: unknown) {
      return errorText(err);
    }
  };

  const setCounter = async (id: string) => {
    setError(null);
    try {
      await call('setCounterGodown', id);
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  const counter = godowns.find((g) => g.counter)?.id ?? '';
  return (
    <Dialog title={t('inv_gd_title')} onClose={onClose} testId="gd-dialog">
      <div className="iv-dialog-body">
        <ul className="inv-rows" data-testid="gd-rows">
          {godowns.map((g) => (
            <li key={g.id || 'main'} className="inv-row" data-testid="gd-row">
              {renaming?.id === g.id && g.id ? (
                <RenameForm
                  t={t}
                  label={t('inv_gd_rename')}
                  value={renaming.name}
                  onChange={(v) => setRenaming({ id: g.id, name: v })}
                  onSave={() => void rename()}
                  onCancel={() => setRenaming(null)}
                />
              ) : (
                <>
                  <span className="inv-row-grow">
                    <strong>{label(g)}</strong>
                    <span className="muted">
                      {' · '}
                      {t(g.itemsInStock === 1 ? 'inv_gd_items_one' : 'inv_gd_items', { n: g.itemsInStock })}
                      {g.counter && t('inv_gd_counter_here')}
                    </span>
                  </span>
                  {g.id && (
                    <>
                      <button type="button" className="icon-button" aria-label={t('inv_gd_rename_named', { name: g.name })} onClick={() => setRenaming({ id: g.id, name: g.name })}>
                        <Pencil size={16} aria-hidden="true" />
                      </button>
                      <button
                        type="button"
                        className="icon-button"
                        aria-label={t('inv_gd_delete_named', { name: g.name })}
                        onClick={() => setDeleting(g)}
                        data-testid="gd-delete"
                      >
                        <Trash2 size={16} aria-hidden="true" />
                      </button>
                    </>
                  )}
                </>
              )}
            </li>
          ))}
        </ul>
        <form
          className="iv-inline-form"
          onSubmit={(e) => {
            e.preventDefault();
            void add();
          }}
        >
          <TextField label={t('inv_gd_new')} value={name} onChange={setName} testId="gd-name" data-autofocus />
          <Button type="submit" variant="primary" disabled={!name.trim()} data-testid="gd-add">
            {t('inv_gd_add')}
          </Button>
        </form>
        {godowns.length > 1 && (
          <SelectField
            label={t('inv_gd_counter')}
            value={counter}
            options={godowns.map((g) => ({ value: g.id, label: label(g) }))}
            onChange={(id) => void setCounter(id)}
            testId="gd-counter"
          />
        )}
        {error && (
          <p className="field-error" role="alert" data-testid="gd-error">
            {error}
          </p>
        )}
      </div>
      {deleting && (
        <ConfirmDialog
          title={t('inv_gd_confirm_delete', { name: deleting.name })}
          confirmLabel={t('inv_delete')}
          onConfirm={() => remove(deleting)}
          onClose={() => setDeleting(null)}
          danger
          testId="gd-confirm"
        >
          {deleting.itemsInStock > 0 && (
            <p data-testid="gd-still-stock">
              {t(deleting.itemsInStock === 1 ? 'inv_gd_still_stock_one' : 'inv_gd_still_stock', { n: deleting.itemsInStock })}
            </p>
          )}
        </ConfirmDialog>
      )}
    </Dialog>
  );
}
