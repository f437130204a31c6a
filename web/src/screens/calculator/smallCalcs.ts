// The six small calculators: what each asks for (with its start value, as
// the user sees it typed) and which of the core's figures it shows.
import { call } from '../../lib/api';

export type SmallCalcKey = 'jewellery' | 'emi' | 'sip' | 'margin' | 'discount' | 'breakeven';

export interface SmallCalcField {
  key: string;
  labelKey: string;
  start: string;
  unit?: string;
}

export interface SmallCalcRow {
  key: string;
  labelKey: string;
  strong?: boolean;
  // Shown only when the core's value of `whenPositive` is above 0.
  whenPositive?: string;
}

// Any calculator's answer, as the card shows it: each figure as a number and as text.
export interface SmallCalcOutcome {
  values: Readonly<Record<string, number>>;
  display: Readonly<Record<string, string>>;
}

export interface SmallCalcSpec {
  key: SmallCalcKey;
  chipKey: string;
  fields: readonly SmallCalcField[];
  rows: readonly SmallCalcRow[];
  run: (inputs: Readonly<Record<string, string>>) => Promise<SmallCalcOutcome>;
}

export const SMALL_CALCS: readonly SmallCalcSpec[] = [
  {
    key: 'jewellery',
    chipKey: 'ca_jewellery',
    fields: [
      { key: 'grossWeight', labelKey: 'ca_gross_weight', start: '12.5', unit: 'g' },
      { key: 'stoneWeight', labelKey: 'ca_stone_weight', start: '0.5', unit: 'g' },
      { key: 'ratePerGram', labelKey: 'ca_rate_per_gram', start: '7200', unit: '₹' },
      { key: 'makingPct', labelKey: 'ca_making_pct', start: '12', unit: '%' },
      { key: 'wastagePct', labelKey: 'ca_wastage_pct', start: '2', unit: '%' },
      { key: 'stoneValue', labelKey: 'ca_stone_value', start: '0', unit: '₹' },
      { key: 'gstPct', labelKey: 'ca_gst_pct', start: '3', unit: '%' },
      { key: 'oldGold', labelKey: 'ca_old_gold', start: '0', unit: '₹' },
    ],
    rows: [
      { key: 'netWeight', labelKey: 'ca_net_weight' },
      { key: 'metalValue', labelKey: 'ca_metal_value' },
      { key: 'wastage', labelKey: 'ca_wastage' },
      { key: 'making', labelKey: 'ca_making' },
      { key: 'stoneValue', labelKey: 'ca_stone_value' },
      { key: 'taxable', labelKey: 'ca_taxable' },
      { key: 'gst', labelKey: 'ca_gst' },
      { key: 'total', labelKey: 'ca_estimated_total', strong: true },
      { key: 'oldGold', labelKey: 'ca_less_old_gold', whenPositive: 'oldGold' },
      { key: 'netPayable', labelKey: 'ca_net_payable', strong: true, whenPositive: 'oldGold' },
    ],
    run: (i) => call('jewelleryEstimate', i),
  },
  {
    key: 'emi',
    chipKey: 'ca_emi',
    fields: [
      { key: 'loan', labelKey: 'ca_loan', start: '500000', unit: '₹' },
      { key: 'ratePct', labelKey: 'ca_rate_pct', start: '9', unit: '%' },
      { key: 'months', labelKey: 'ca_months', start: '60' },
    ],
    rows: [
      { key: 'emi', labelKey: 'ca_monthly_emi', strong: true },
      { key: 'totalPayable', labelKey: 'ca_total_payable' },
      { key: 'interest', labelKey: 'ca_interest' },
    ],
    run: (i) => call('emiCalc', i),
  },
  {
    key: 'sip',
    chipKey: 'ca_sip',
    fields: [
      { key: 'monthly', labelKey: 'ca_monthly', start: '5000', unit: '₹' },
      { key: 'ratePct', labelKey: 'ca_return_pct', start: '12', unit: '%' },
      { key: 'years', labelKey: 'ca_years', start: '10' },
    ],
    rows: [
      { key: 'invested', labelKey: 'ca_invested' },
      { key: 'maturity', labelKey: 'ca_maturity', strong: true },
      { key: 'gains', labelKey: 'ca_gains' },
    ],
    run: (i) => call('sipCalc', i),
  },
  {
    key: 'margin',
    chipKey: 'ca_margin',
    fields: [
      { key: 'cost', labelKey: 'ca_cost', start: '400', unit: '₹' },
      { key: 'sell', labelKey: 'ca_selling_price', start: '550', unit: '₹' },
    ],
    rows: [
      { key: 'profit', labelKey: 'ca_profit_per_unit', strong: true },
      { key: 'margin', labelKey: 'ca_margin' },
      { key: 'markup', labelKey: 'ca_markup' },
    ],
    run: (i) => call('marginCalc', i),
  },
  {
    key: 'discount',
    chipKey: 'ca_discount',
    fields: [
      { key: 'mrp', labelKey: 'ca_mrp', start: '999', unit: '₹' },
      { key: 'pct', labelKey: 'ca_discount_pct', start: '20', unit: '%' },
    ],
    rows: [
      { key: 'salePrice', labelKey: 'ca_sale_price', strong: true },
      { key: 'save', labelKey: 'ca_you_save' },
    ],
    run: (i) => call('discountCalc', i),
  },
  {
    key: 'breakeven',
    chipKey: 'ca_breakeven',
    fields: [
      { key: 'fixed', labelKey: 'ca_fixed_cost', start: '50000', unit: '₹' },
      { key: 'price', labelKey: 'ca_price_per_unit', start: '500', unit: '₹' },
      { key: 'cost', labelKey: 'ca_cost_per_unit', start: '300', unit: '₹' },
    ],
    rows: [{ key: 'units', labelKey: 'ca_breakeven_units', strong: true }],
    run: (i) => call('breakevenCalc', i),
  },
];

export function startInputs(spec: SmallCalcSpec): Record<string, string> {
  return Object.fromEntries(spec.fields.map((f) => [f.key, f.start]));
}
