// The item form as typed. Everything goes to the core as text; the core
// checks it and builds the item (operation saveItemForm).
import type { Item, ItemForm } from '../../lib/contract/index.gen';

export interface SlabRow {
  minQty: string;
  price: string;
}

export interface FormState {
  name: string;
  sku: string;
  barcode: string;
  category: string;
  unit: string;
  unitPrecision: string;
  loose: boolean;
  price: string;
  cost: string;
  wholesale: string;
  distributor: string;
  slabs: SlabRow[];
  mrp: string;
  // Kept as it is: the full form does not show the website offer.
  offerPrice: string;
  hsn: string;
  gstRate: string;
  packUnit: string;
  packSize: string;
  schemeBuy: string;
  schemeFree: string;
  batchTrack: boolean;
  lowAt: string;
  supplier: string;
  supplierPhone: string;
  image: string;
  imageChanged: boolean;
  stock: string;
}

export const MAX_SLABS = 4;
export const PACK_UNITS = ['box', 'case', 'bag', 'packet', 'dozen'] as const;

// The reorder level a new item starts with.
const NEW_ITEM_LOW_AT = '5';

export function newForm(): FormState {
  return {
    name: '',
    sku: '',
    barcode: '',
    category: '',
    unit: 'pcs',
    unitPrecision: '',
    loose: false,
    price: '',
    cost: '',
    wholesale: '',
    distributor: '',
    slabs: [],
    mrp: '',
    offerPrice: '',
    hsn: '',
    gstRate: '',
    packUnit: 'box',
    packSize: '',
    schemeBuy: '',
    schemeFree: '',
    batchTrack: false,
    lowAt: NEW_ITEM_LOW_AT,
    supplier: '',
    supplierPhone: '',
    image: '',
    imageChanged: false,
    stock: '',
  };
}

const text = (v: number | string | undefined | null): string => (v === undefined || v === null ? '' : String(v));

// The form filled from a stored item. "Stock now" starts blank: a blank
// field leaves the stock as it is.
export function formFromItem(item: Item): FormState {
  return {
    name: item.name ?? '',
    sku: item.sku ?? '',
    barcode: text(item.barcode),
    category: item.category ?? '',
    unit: item.unit ?? 'pcs',
    unitPrecision: text(item.unitPrecision),
    loose: item.loose === true,
    price: text(item.price),
    cost: item.cost ? text(item.cost) : '',
    wholesale: text(item.prices?.wholesale),
    distributor: text(item.prices?.distributor),
    slabs: (item.slabs ?? []).map((s) => ({ minQty: text(s.minQty), price: text(s.price) })),
    mrp: text(item.mrp),
    offerPrice: text(item.offerPrice),
    hsn: item.hsn ?? '',
    gstRate: text(item.gstRate),
    packUnit: item.pack?.unit ?? 'box',
    packSize: text(item.pack?.size),
    schemeBuy: text(item.scheme?.buy),
    schemeFree: text(item.scheme?.free),
    batchTrack: item.batchTrack === true,
    lowAt: text(item.lowAt),
    supplier: item.supplier ?? '',
    supplierPhone: item.supplierPhone ?? '',
    image: item.image ?? '',
    imageChanged: false,
    stock: '',
  };
}

export function toItemForm(f: FormState): ItemForm {
  return { ...f, slabs: f.slabs.map((s) => ({ minQty: s.minQty, price: s.price })) };
}
