import { useEffect, useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { Item, ItemForm } from '../../lib/contract/index.gen';
import { FieldErrorScope, FormErrorLine, useFieldErrors } from '../../lib/fieldErrors';
import { Dialog } from '../../shell/Dialog';
import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { DecimalField } from '../../ui/Field';
import { TextField } from '../../ui/TextField';
import { CameraScan } from '../inventory/CameraScan';
import { formFromItem, toItemForm } from '../inventory/itemFormState';

interface Props {
  // Null for a new item.
  id: string | null;
  onClose: () => void;
  say: (text: string) => void;
}

type Typed = Required<Pick<ItemForm, 'name' | 'sku' | 'barcode'>> & { price: string; cost: string; lowAt: string; stock: string; offerPrice: string };

const EMPTY: Typed = { name: '', sku: '', barcode: '', price: '', cost: '', lowAt: '5', stock: '', offerPrice: '' };

// The short item form of the counter: the few fields a shop fills while a
// customer waits; the full form lives in the inventory.
export function ProductFormDialog({ id, onClose, say }: Props) {
  const t = useT();
  const [typed, setTyped] = useState<Typed>(EMPTY);
  const [editing, setEditing] = useState<Item | null>(null);
  const [busy, setBusy] = useState(false);
  const errors = useFieldErrors<HTMLFormElement>();

  useEffect(() => {
    if (!id) return;
    void call('itemDetails', id).then((d) => {
      if (!d) return;
      const { name, sku, barcode, price, cost, lowAt, offerPrice } = formFromItem(d.item);
      setEditing(d.item);
      setTyped({ name, sku, barcode, price, cost, lowAt, stock: '', offerPrice });
    });
  }, [id]);

  // An edit sends the whole item as the inventory's form would, with this
  // form's fields over it, so what the short form does not show stays as it is.
  const formToSave = (): ItemForm | null => {
    if (!id) return { ...typed, lowAt: typed.lowAt.trim() || '5' };
    if (!editing) return null;
    return { ...toItemForm(formFromItem(editing)), ...typed, stock: '' };
  };

  const set = (patch: Partial<Typed>) => setTyped((f) => ({ ...f, ...patch }));
  const save = async () => {
    setBusy(true);
    errors.clear();
    try {
      const form = formToSave();
      if (!form) return;
      const refused = await call('itemFormError', form, id !== null);
      if (refused) {
        errors.show(refused.field, refused.error);
        return;
      }
      await call('saveItemForm', form, id ?? undefined);
      say(t(id ? 'ss_item_saved' : 'ss_item_added', { name: typed.name.trim() }));
      onClose();
    } catch (err: unknown) {
      errors.show('', errorText(err));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog title={t(id ? 'ss_edit_title' : 'ss_add_title')} onClose={onClose} testId="sl-product-form">
      <form
        ref={errors.rootRef}
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <FieldErrorScope refusal={errors.refusal}>
          <div className="sl-dialog-body sl-product-fields">
            <TextField label={t('ss_f_name')} name="name" value={typed.name} onChange={(v) => set({ name: v })} required testId="sl-f-name" data-autofocus />
            <TextField label={t('ss_f_sku')} name="sku" value={typed.sku} onChange={(v) => set({ sku: v })} testId="sl-f-sku" />
            <TextField label={t('ss_f_barcode')} name="barcode" value={typed.barcode} onChange={(v) => set({ barcode: v })} testId="sl-f-barcode" />
            <CameraScan t={t} once onCode={(c) => set({ barcode: c })} />
            <DecimalField label={t('ss_f_price')} name="price" value={typed.price} onChange={(v) => set({ price: v })} unit="₹" testId="sl-f-price" />
            <DecimalField label={t('ss_f_cost')} name="cost" value={typed.cost} onChange={(v) => set({ cost: v })} unit="₹" testId="sl-f-cost" />
            <DecimalField label={t('ss_f_low')} name="lowAt" value={typed.lowAt} onChange={(v) => set({ lowAt: v })} testId="sl-f-low" />
            {!id && <DecimalField label={t('ss_f_stock')} name="stock" value={typed.stock} onChange={(v) => set({ stock: v })} testId="sl-f-stock" />}
            <DecimalField label={t('ss_f_offer')} name="offerPrice" value={typed.offerPrice} onChange={(v) => set({ offerPrice: v })} hint={t('ss_f_offer_hint')} testId="sl-f-offer" />
          </div>
        </FieldErrorScope>
        <FormErrorLine message={errors.looseError} />
        <div className="sl-dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            {t('nav_cancel')}
          </Button>
          <Button type="submit" variant="primary" disabled={busy || (id !== null && !editing)} data-testid="sl-f-save">
            {t('ss_f_save')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
