import { Plus, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

import { call, errorText } from '../../lib/api';
import { FieldErrorScope, FormErrorLine, useFieldErrors } from '../../lib/fieldErrors';
import type { CatalogueHit } from '../../lib/contract/index.gen';
import { useOp } from '../../lib/useCore';
import { Dialog } from '../../shell/Dialog';
import { useT } from '../../shell/i18n';
import { useShortcut, useShortcuts } from '../../shell/shortcuts/ShortcutProvider';
import { Button } from '../../ui/Button';
import { Choice } from '../../ui/Choice';
import { DecimalField } from '../../ui/Field';
import { SelectField } from '../../ui/SelectField';
import { TextField } from '../../ui/TextField';
import { CameraScan } from './CameraScan';
import { FindProduct, type FindProductHandle } from './FindProduct';
import { FormHints } from './FormHints';
import { MAX_SLABS, PACK_UNITS, formFromItem, newForm, toItemForm, type FormState } from './itemFormState';
import { groupKey, unitKey } from './model';
import { PhotoField } from './PhotoField';

interface Props {
  // The item being edited, or null for a new one.
  id: string | null;
  onClose: () => void;
  say: (text: string) => void;
}

// Adding or editing an item. The form keeps what is typed; the core checks
// it, builds the record and answers the hints.
export function ItemFormDialog({ id, onClose, say }: Props) {
  const t = useT();
  const { comboFor } = useShortcuts();
  const [form, setForm] = useState<FormState | null>(id ? null : newForm());
  const [itemName, setItemName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const refusals = useFieldErrors<HTMLFormElement>();
  const { show: showRefusal, clear: clearRefusal } = refusals;
  const [busy, setBusy] = useState(false);
  const formRef = useRef(form);
  formRef.current = form;
  const finder = useRef<FindProductHandle>(null);

  // An edit starts from the stored item.
  useEffect(() => {
    if (!id) return;
    call('itemDetails', id).then(
      (d) => {
        if (!d) {
          setError(t('ed_gone'));
          return;
        }
        setItemName(d.item.name);
        setForm(formFromItem(d.item));
      },
      (err: unknown) => setError(errorText(err)),
    );
  }, [id, t]);

  const units = useOp('units').data;
  const rates = useOp('gstRateChoices').data;
  const categories = useOp('categoriesOf').data ?? [];

  const set = useCallback(
    <K extends keyof FormState>(key: K, value: FormState[K]) => {
      setForm((f) => (f ? { ...f, [key]: value } : f));
      clearRefusal(key);
    },
    [clearRefusal],
  );

  // Loose goods are sold in any amount: the core says which unit that means.
  const chooseLoose = async (loose: boolean) => {
    const f = formRef.current;
    if (!f) return;
    set('loose', loose);
    if (!loose) return;
    try {
      const hints = await call('itemFormHints', { ...toItemForm(f), image: '', loose: true });
      set('unit', hints.unit);
    } catch {
      // The unit stays as chosen; the core applies the same rule when saving.
    }
  };

  // A picked product fills what the core derives from it; a price already
  // typed is kept, and a photo is only replaced by one the product has.
  const pickProduct = async (hit: CatalogueHit) => {
    try {
      const fields = await call('fieldsFromCatalogue', hit);
      setForm((f) => {
        if (!f) return f;
        const next: FormState = { ...f, name: fields.name, barcode: fields.barcode };
        if (fields.category) next.category = fields.category;
        if (fields.image) {
          next.image = fields.image;
          next.imageChanged = true;
        }
        if (fields.unit) next.unit = fields.unit;
        if (fields.unitPrecision !== undefined) next.unitPrecision = String(fields.unitPrecision);
        if (f.price.trim() === '' && fields.price !== null) next.price = String(fields.price);
        return next;
      });
    } catch (err: unknown) {
      showRefusal('', errorText(err));
    }
  };

  // The core first says which field holds the save back, so the sentence
  // stands next to it; what only the save itself finds goes to the form's line.
  const save = useCallback(async () => {
    const f = formRef.current;
    if (!f || busy) return;
    setBusy(true);
    clearRefusal();
    try {
      const refused = await call('itemFormError', toItemForm(f), id !== null);
      if (refused) {
        showRefusal(refused.field, refused.error);
        return;
      }
      await call('saveItemForm', toItemForm(f), id ?? undefined);
      say(t(id ? 'ed_updated' : 'ed_added'));
      onClose();
    } catch (err: unknown) {
      showRefusal('', errorText(err));
    } finally {
      setBusy(false);
    }
  }, [busy, id, onClose, say, t, clearRefusal, showRefusal]);

  useShortcut('form.save', () => void save(), form !== null);

  const title = id ? t('ed_title_edit', { name: itemName }) : t('ed_title_new');
  const listId = 'ed-categories';
  const saveCombo = comboFor('form.save');

  return (
    <Dialog title={title} onClose={onClose} className="ed-dialog" testId="ed-dialog">
      {!form ? (
        <div className="iv-dialog-body">
          {error ? (
            <p className="field-error" role="alert">
              {error}
            </p>
          ) : (
            <p className="muted">{t('iv_loading')}</p>
          )}
        </div>
      ) : (
        <form
          ref={refusals.rootRef}
          className="ed-form"
          onSubmit={(e) => {
            e.preventDefault();
            void save();
          }}
        >
          <FieldErrorScope refusal={refusals.refusal}>
            <div className="iv-dialog-body ed-body">
              <section className="ed-section">
                <FindProduct ref={finder} t={t} onPick={(hit) => void pickProduct(hit)} />
              </section>
              <section className="ed-section">
                <div className="ed-top">
                  <PhotoField
                    t={t}
                    value={form.image}
                    onChange={(image) => setForm((f) => (f ? { ...f, image, imageChanged: true } : f))}
                  />
                  <div className="ed-top-fields">
                    <TextField label={t('ed_name')} value={form.name} onChange={(v) => set('name', v)} name="name" testId="ed-name" data-autofocus />
                    <div className="field">
                      <span className="field-label">{t('ed_sold_how')}</span>
                      <Choice
                        label={t('ed_sold_how')}
                        items={[
                          { key: 'packaged', label: t('ed_packaged') },
                          { key: 'loose', label: t('ed_loose') },
                        ]}
                        selected={form.loose ? 'loose' : 'packaged'}
                        onSelect={(k) => void chooseLoose(k === 'loose')}
                        testId="ed-sold"
                      />
                    </div>
                  </div>
                </div>
                <div className="ed-grid">
                  <SelectField
                    label={t('ed_unit')}
                    value={form.unit}
                    options={(units?.units ?? []).map((u) => ({
                      value: u.id,
                      label: `${t(groupKey(u.group))} — ${t(unitKey(u.id))}`,
                    }))}
                    onChange={(v) => set('unit', v)}
                    testId="ed-unit"
                  />
                  <SelectField
                    label={t('ed_precision')}
                    value={form.unitPrecision}
                    options={[{ value: '', label: t('ed_precision_unit') }, ...[0, 1, 2, 3, 4].map((p) => ({ value: String(p), label: String(p) }))]}
                    onChange={(v) => set('unitPrecision', v)}
                    testId="ed-precision"
                  />
                  <TextField label={t('ed_sku')} value={form.sku} onChange={(v) => set('sku', v)} testId="ed-sku" />
                  <TextField
                    label={t('ed_barcode')}
                    value={form.barcode}
                    onChange={(v) => set('barcode', v)}
                    testId="ed-barcode"
                    inputMode="numeric"
                    // A hand scanner ends each code with Enter: that must not save a half-filled form.
                    onKeyDown={(e) => {
                      if (e.key === 'Enter') e.preventDefault();
                    }}
                  />
                  <TextField label={t('ed_category')} value={form.category} onChange={(v) => set('category', v)} list={listId} testId="ed-category" />
                  <datalist id={listId}>
                    {categories.map((c) => (
                      <option key={c} value={c} />
                    ))}
                  </datalist>
                </div>
                <CameraScan
                  t={t}
                  once
                  onCode={(code) => {
                    set('barcode', code);
                    finder.current?.lookUpScanned(code);
                  }}
                />
              </section>

              <section className="ed-section">
                <h3 className="ed-heading">{t('ed_prices')}</h3>
                <div className="ed-grid">
                  <DecimalField label={t('ed_price')} value={form.price} onChange={(v) => set('price', v)} unit="₹" name="price" testId="ed-price" />
                  <DecimalField label={t('ed_cost')} value={form.cost} onChange={(v) => set('cost', v)} unit="₹" testId="ed-cost" />
                  <DecimalField label={t('ed_mrp')} value={form.mrp} onChange={(v) => set('mrp', v)} unit="₹" testId="ed-mrp" />
                  <DecimalField label={t('ed_wholesale')} value={form.wholesale} onChange={(v) => set('wholesale', v)} unit="₹" />
                  <DecimalField label={t('ed_distributor')} value={form.distributor} onChange={(v) => set('distributor', v)} unit="₹" />
                  <SelectField
                    label={t('ed_gst')}
                    value={form.gstRate}
                    options={[{ value: '', label: t('ed_gst_default') }, ...(rates ?? []).map((r) => ({ value: String(r), label: `${r}%` }))]}
                    onChange={(v) => set('gstRate', v)}
                    name="gstRate"
                    testId="ed-gst"
                  />
                  <TextField label={t('ed_hsn')} value={form.hsn} onChange={(v) => set('hsn', v)} inputMode="numeric" maxLength={8} />
                </div>
                <FormHints t={t} form={form} />
              </section>

              <section className="ed-section">
                <h3 className="ed-heading">{t('ed_stock')}</h3>
                <div className="ed-grid">
                  <TextField
                    label={id ? t('ed_stock_now') : t('ed_opening')}
                    value={form.stock}
                    onChange={(v) => set('stock', v)}
                    name="stock"
                    inputMode="decimal"
                    hint={id ? t('ed_stock_now_hint') : undefined}
                    testId="ed-stock"
                  />
                  <DecimalField label={t('ed_low_at')} value={form.lowAt} onChange={(v) => set('lowAt', v)} hint={t('ed_low_at_hint')} testId="ed-low" />
                  {!form.loose && (
                    <>
                      <SelectField
                        label={t('ed_pack_unit')}
                        value={form.packUnit}
                        options={PACK_UNITS.map((u) => ({ value: u, label: t(unitKey(u)) }))}
                        onChange={(v) => set('packUnit', v)}
                      />
                      <DecimalField label={t('ed_pack_size')} value={form.packSize} onChange={(v) => set('packSize', v)} hint={t('ed_pack_hint')} name="packSize" />
                    </>
                  )}
                  <DecimalField label={t('ed_scheme_buy')} value={form.schemeBuy} onChange={(v) => set('schemeBuy', v)} />
                  <DecimalField label={t('ed_scheme_free')} value={form.schemeFree} onChange={(v) => set('schemeFree', v)} hint={t('ed_scheme_hint')} />
                </div>
                <label className="ed-check">
                  <input type="checkbox" checked={form.batchTrack} onChange={(e) => set('batchTrack', e.target.checked)} data-testid="ed-batch" />
                  <span>{t('ed_batch_track')}</span>
                </label>
              </section>

              <section className="ed-section">
                <h3 className="ed-heading">{t('ed_slabs')}</h3>
                <p className="muted ed-note">{t('ed_slabs_hint')}</p>
                {form.slabs.map((s, i) => (
                  <div className="ed-slab" key={i}>
                    <DecimalField
                      label={t('ed_slab_min')}
                      value={s.minQty}
                      onChange={(v) => set('slabs', form.slabs.map((x, j) => (j === i ? { ...x, minQty: v } : x)))}
                    />
                    <DecimalField
                      label={t('ed_slab_price')}
                      value={s.price}
                      unit="₹"
                      onChange={(v) => set('slabs', form.slabs.map((x, j) => (j === i ? { ...x, price: v } : x)))}
                    />
                    <button
                      type="button"
                      className="icon-button ed-slab-remove"
                      aria-label={t('ed_slab_remove')}
                      onClick={() => set('slabs', form.slabs.filter((_, j) => j !== i))}
                    >
                      <Trash2 size={16} aria-hidden="true" />
                    </button>
                  </div>
                ))}
                {form.slabs.length < MAX_SLABS && (
                  <Button variant="ghost" icon={<Plus size={16} aria-hidden="true" />} onClick={() => set('slabs', [...form.slabs, { minQty: '', price: '' }])}>
                    {t('ed_slab_add')}
                  </Button>
                )}
              </section>

              <section className="ed-section">
                <h3 className="ed-heading">{t('ed_supplier_head')}</h3>
                <div className="ed-grid">
                  <TextField label={t('ed_supplier')} value={form.supplier} onChange={(v) => set('supplier', v)} />
                  <TextField label={t('ed_supplier_phone')} value={form.supplierPhone} onChange={(v) => set('supplierPhone', v)} type="tel" inputMode="tel" />
                </div>
              </section>
            </div>
          </FieldErrorScope>
          <FormErrorLine message={refusals.looseError} testId="ed-error" />
          <div className="iv-dialog-actions ed-actions">
            <Button variant="ghost" onClick={onClose}>
              {t('nav_cancel')}
            </Button>
            <Button type="submit" variant="primary" disabled={busy} hint={saveCombo || undefined} data-testid="ed-save">
              {t('ed_save')}
            </Button>
          </div>
        </form>
      )}
    </Dialog>
  );
}
