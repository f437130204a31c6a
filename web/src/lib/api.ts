// The only way a screen reaches the Brisko core.
//
// Every figure a screen shows comes from an operation of the core, called
// over the loopback bridge: POST /api/call with {"op", "args"} answers
// {"ok": true, "result"} or {"ok": false, "error": "<English sentence>"}.
// The event stream /api/events says which top-level fields changed after
// each store change, so a screen re-reads only what it shows.
//
// The access token arrives once in the address fragment (#token=...); it is
// moved to session storage and taken out of the address bar at load.

// ---- The typed contract ------------------------------------------------------

export type LangCode = 'en' | 'hi' | 'bn' | 'mr';
export interface Language {
  code: LangCode;
  label: string;
}
export type TextTable = Readonly<Record<string, string>>;
export type TextParams = Readonly<Record<string, string | number>>;

export type DiscountKind = 'flat' | 'pct';
export type GstMode = 'excl' | 'incl';
export type GstSplit = 'intra' | 'inter';

export interface BillInput {
  subtotal: number;
  discountKind: DiscountKind;
  discountValue: number;
  gstRate: number;
  gstMode: GstMode;
  gstSplit: GstSplit;
}
export interface BillFigures {
  subtotal: number;
  discount: number;
  taxable: number;
  tax: number;
  cgst: number;
  sgst: number;
  igst: number;
  total: number;
}
export interface GstFigures {
  taxable: number;
  tax: number;
  cgst: number;
  sgst: number;
  igst: number;
  total: number;
}

// A small calculator's answer: each figure as a number and as shown.
export interface CalcOutcome<K extends string> {
  values: Readonly<Record<K, number>>;
  display: Readonly<Record<K, string>>;
}
// Inputs go as typed; the core reads each as a number, a missing one as its start value.
export type CalcInputs<K extends string> = Readonly<Partial<Record<K, string>>>;

export type JewelleryInput =
  | 'grossWeight'
  | 'stoneWeight'
  | 'ratePerGram'
  | 'makingPct'
  | 'wastagePct'
  | 'stoneValue'
  | 'gstPct'
  | 'oldGold';
export type JewelleryFigure =
  | 'netWeight'
  | 'metalValue'
  | 'wastage'
  | 'making'
  | 'stoneValue'
  | 'taxable'
  | 'gst'
  | 'total'
  | 'oldGold'
  | 'netPayable';
export type EmiInput = 'loan' | 'ratePct' | 'months';
export type EmiFigure = 'emi' | 'totalPayable' | 'interest';
export type SipInput = 'monthly' | 'ratePct' | 'years';
export type SipFigure = 'months' | 'invested' | 'maturity' | 'gains';
export type MarginInput = 'cost' | 'sell';
export type MarginFigure = 'profit' | 'margin' | 'markup';
export type DiscountCalcInput = 'mrp' | 'pct';
export type DiscountCalcFigure = 'salePrice' | 'save';
export type BreakevenInput = 'fixed' | 'price' | 'cost';
export type BreakevenFigure = 'contribution' | 'units';

// One entry of the device's business registry.
export interface BusinessEntry {
  id: string;
  name: string;
  updatedAt?: string;
}
export interface BusinessProfile {
  name: string;
  [field: string]: unknown;
}
export interface PinChangeOutcome {
  ok: boolean;
  error?: string;
}
export interface SessionInfo {
  kind: 'owner' | 'staff';
  [field: string]: unknown;
}
// The top-level state fields the shell reads to choose its screen.
export interface ShellFields {
  hydrated: boolean;
  hasVault: boolean;
  locked: boolean;
  businesses: BusinessEntry[];
  activeBizId: string | null;
  pickBiz: boolean;
  business: BusinessProfile | null;
  storageFull: boolean;
  // The sentence of a save that could not be written; null once one is.
  saveFailure: string | null;
  session: SessionInfo | null;
}
export type ShellField = keyof ShellFields;

// The look and language this device keeps (read through getState too).
export type ThemeChoice = 'light' | 'dark' | 'system';
export interface DeviceLook {
  lang: string;
  theme: ThemeChoice;
}
export type StateField = ShellField | keyof DeviceLook;

// The menu as the core lays it out for the person working.
export interface NavItem {
  href: string;
  labelKey: string;
}
export interface SidebarItem extends NavItem {
  canHide: boolean;
  quick: boolean;
}
export interface NavView {
  sidebar: SidebarItem[];
  bar: NavItem[];
  more: NavItem[];
  who: { kind: 'owner' } | { kind: 'staff'; name: string };
  hidden: NavItem[];
  hiddenCount: number;
  hasSavedOrder: boolean;
  collapsed: boolean;
  individual: boolean;
}
export interface RouteAccess {
  allowed: boolean;
  // "owner" or the permission key it needs; empty when allowed.
  needs: string;
}

// Keyboard shortcuts with this business's combinations ("" = off).
export interface ShortcutItem {
  id: string;
  label: string;
  labelKey: string;
  group: string;
  groupKey: string;
  default: string;
  combo: string;
  route: string;
  changed: boolean;
  whileTyping: boolean;
}
export interface ShortcutsView {
  items: ShortcutItem[];
  changedCount: number;
}
// The outcome of assigning a shortcut: the English sentence and the catalogue text to show.
export interface ShortcutOutcome {
  ok: boolean;
  message: string;
  textKey: string;
  params: { combo?: string; label?: string; labelKey?: string };
}

// ---- Onboarding and the business profile --------------------------------------

export type WizardStep = 'you' | 'type' | 'biz' | 'contact' | 'tax' | 'brand';
export type StaffSize = 'solo' | 'small' | 'team';
export type GstStatus = 'registered' | 'unregistered' | 'composition' | 'unsure';
// The wizard's form as the page keeps it (and the draft stores it).
export interface WizardForm {
  first?: string;
  last?: string;
  bizName?: string;
  staff?: StaffSize;
  phone?: string;
  email?: string;
  addr?: string;
  pin?: string;
  city?: string;
  state?: string;
  gstStatus?: GstStatus;
  gstin?: string;
  upiId?: string;
  logo?: string;
  signature?: string;
}
export interface WizardStart {
  step: WizardStep;
  form: WizardForm;
  resumed: boolean;
}
// Which field holds a step back, and the sentence to show under it.
export interface FieldRefusal {
  field: string;
  error: string;
}
export interface ProfileConstants {
  WORKSHOP_IDS: string[];
  INDIAN_STATES: string[];
  WIZARD_STEPS: WizardStep[];
  DIAL_CODES: string[];
  APP_ID: string;
}
export interface BankAccount {
  id: string;
  bankName: string;
  accountNumber: string;
  ifsc: string;
  branch: string;
  accountHolder: string;
  upiId: string;
  isDefault: boolean;
}
export interface BankAccountInput {
  id?: string;
  bankName: string;
  accountNumber: string;
  ifsc: string;
  branch?: string;
  accountHolder?: string;
  upiId?: string;
  isDefault?: boolean;
}
export interface Branch {
  id: string;
  name: string;
  addrLine: string;
  city: string;
  state: string;
  pin: string;
  landmark: string;
  phone: string;
}
export type BranchInput = Partial<Omit<Branch, 'id'>>;
export type ProfilePatch = Readonly<Record<string, string | number | boolean | null>>;
// What Settings → Business shows; the mailbox password never comes back.
export interface BusinessSettingsView {
  profile: BusinessProfile;
  smtpPassSet: boolean;
  bankAccounts: BankAccount[];
  upiPayload: string;
  mail: { linked: boolean; sending: boolean; sender: string };
  dialCodes: string[];
  states: string[];
  onlyBusiness: boolean;
}
export interface SettingsOverview {
  owner: boolean;
  lastSaved: string | null;
}
export interface GstinVerdict {
  valid: boolean;
  message: string;
}

// ---- Audit trail ---------------------------------------------------------------

export type AuditActorType = 'owner' | 'staff' | 'system' | 'integration';
export type AuditOutcome = 'success' | 'failure' | 'denied';
export type AuditModuleChip = 'all' | 'sales' | 'staff' | 'inventory' | 'finance' | 'security' | 'settings';
export type AuditRange = 'all' | 'today' | 'yesterday' | '7days' | '30days';
export interface AuditChange {
  old: unknown;
  new: unknown;
}
export interface AuditEntry {
  id: string;
  businessId: string;
  actorType: AuditActorType;
  actorId: string;
  actorName: string;
  action: string;
  module: string;
  entityType: string;
  entityId: string;
  summary: string;
  timestamp: string;
  source: 'mobile' | 'desktop' | 'web';
  outcome: AuditOutcome;
  diff?: Record<string, AuditChange>;
  failureReason?: string;
  reason?: string;
  correlationId: string;
  undo?: Record<string, unknown>;
  undoneAt?: string;
  undoneBy?: string;
}
// What the page may record itself; the core names the actor from the session.
export interface AuditInput {
  action: string;
  module: string;
  entityType?: string;
  entityId?: string;
  summary: string;
  outcome?: AuditOutcome;
  failureReason?: string;
  reason?: string;
  correlationId?: string;
  diff?: Record<string, AuditChange>;
}
// Text keys of the undo texts (catalogue keys).
export type UndoReason =
  | 'und_why_kind'
  | 'und_why_done'
  | 'und_why_gone'
  | 'und_why_old'
  | 'und_why_returns'
  | 'und_why_item_used'
  | 'und_why_party_used'
  | 'und_why_perm';
export type UndoWarning = 'und_warn_payments' | 'und_warn_import';
export interface UndoCheckResult {
  ok: boolean;
  why: UndoReason | null;
  warn: UndoWarning | null;
}
export interface AuditTime {
  formatted: string;
  date: string;
  time: string;
  relative: string;
}
export interface AuditRowView {
  // For unlocks and staff sign-ins: the actor's name and "logged in".
  summary: string;
  formatted: string;
  relative: string;
  badges: { failed: boolean; denied: boolean; undone: boolean };
  // Entity type and id, or "N/A".
  entityTarget: string;
  // Values as shown: objects as JSON, empty values as "—".
  diffRows: { field: string; old: string; new: string }[];
  trace: string;
  undo: {
    undoable: boolean;
    allowed: boolean;
    undone: boolean;
    undoneBy?: string;
    undoneAtText?: string;
    check: UndoCheckResult;
  };
}
export interface AuditFilter {
  module?: AuditModuleChip;
  actorType?: AuditActorType | '';
  outcome?: AuditOutcome | '';
  range?: AuditRange;
  search?: string;
  trace?: string | null;
  // Rows to show: 30 at first, 30 more per "Show more".
  limit?: number;
}
export interface AuditView {
  entries: (AuditEntry & { view: AuditRowView })[];
  total: number;
  shown: number;
  hasMore: boolean;
  figures: { totalEvents: number; activeActors: number; security: number; flagged: number };
  // Active actor, outcome and date filters (the number on "Filters").
  filterCount: number;
  canUndo: boolean;
  filter: Required<AuditFilter>;
}
export interface CsvFile {
  fileName: string;
  mime: string;
  count: number;
  text: string;
}

// ---- Inventory -------------------------------------------------------------------

export type StockReason = 'opening' | 'sale' | 'purchase' | 'return' | 'wastage' | 'adjust';
export type AdjustKind = 'purchase' | 'wastage' | 'adjust' | 'return';
export type StockStatusKey = 'ok' | 'low' | 'out';
export type InventorySort = 'recent' | 'name' | 'stock' | 'value' | 'margin';
export type InventoryStatus = 'all' | 'low' | 'out' | 'archived';
export interface StockMoveEntry {
  date: string;
  time: string;
  delta: number;
  reason: StockReason;
  note?: string;
  after: number;
}
export interface ItemBatch {
  no: string;
  exp?: string;
  mrp?: number;
  qty: number;
}
export interface Item {
  id: string;
  kind: 'product' | 'service';
  name: string;
  sku: string;
  barcode?: string;
  category?: string;
  unit?: string;
  unitPrecision?: number;
  loose?: boolean;
  price: number;
  cost: number;
  prices?: { wholesale?: number; distributor?: number };
  slabs?: { minQty: number; price: number }[];
  mrp?: number;
  hsn?: string;
  gstRate?: number;
  pack?: { unit: string; size: number };
  scheme?: { buy: number; free: number };
  batchTrack?: boolean;
  batches?: ItemBatch[];
  stock: number;
  stockAt?: Record<string, number>;
  lowAt: number;
  supplier?: string;
  supplierPhone?: string;
  image?: string;
  duration?: string;
  status: 'active' | 'archived';
  stockLog: StockMoveEntry[];
  costHistory?: { date: string; cost: number }[];
  createdDate: string;
  updatedDate: string;
}
export interface UnitInfo {
  id: string;
  short: string;
  label: string;
  precision: number;
  group: 'count' | 'weight' | 'volume' | 'length';
  groupLabel: string;
  // "{group} — {unit label}"
  pickerLabel: string;
}
export interface UnitTable {
  units: UnitInfo[];
  groups: { id: UnitInfo['group']; label: string }[];
}
export interface GodownEntry {
  // Empty for Main.
  id: string;
  name: string;
}
export interface InventoryFilter {
  search?: string;
  category?: string;
  status?: InventoryStatus;
  sort?: InventorySort;
  // A chosen godown chip ('' is Main); null or absent for none.
  godown?: string | null;
  offset?: number;
  limit?: number;
}
export interface InventoryRow {
  id: string;
  name: string;
  sku: string;
  barcode: string;
  category: string;
  unit: string;
  stock: number;
  stockText: string;
  packsText: string;
  status: StockStatusKey;
  statusLabel: string;
  price: number;
  priceText: string;
  cost: number;
  value: number;
  valueText: string;
  marginPct: number;
  archived: boolean;
  batchTrack: boolean;
  image: string;
  // With a godown chip: "{qty} in {godown} · {total} total".
  godownQty?: number;
  godownText?: string;
}
export interface ExpiringBatch {
  itemId: string;
  name: string;
  no: string;
  exp: string;
  qty: number;
  qtyText: string;
  mrp: number | null;
  value: number;
  expired: boolean;
}
export interface InventoryView {
  rows: InventoryRow[];
  total: number;
  offset: number;
  limit: number;
  tracked: number;
  figures: {
    atCost: number;
    atRetail: number;
    items: number;
    low: number;
    out: number;
    blockedCost: number;
    atCostText: string;
    atRetailText: string;
    blockedCostText: string;
  };
  alerts: {
    out: number;
    low: number;
    blockedCost: number;
    blockedCostText: string;
    expired: number;
    expiring: number;
    expiryValue: number;
    expiryValueText: string;
    batches: ExpiringBatch[];
  };
  segments: { all: number; low: number; out: number; archived: number };
  categories: string[];
  godowns: GodownEntry[];
  filter: Required<Omit<InventoryFilter, 'offset' | 'limit'>>;
  sortLabel: string;
  sortNext: InventorySort;
}
export interface ItemDetails {
  item: Item;
  status: StockStatusKey;
  statusLabel: string;
  archived: boolean;
  onShelf: string;
  onShelfPacks: string;
  costValue: number;
  costValueText: string;
  marginPct: number;
  marginAbs: number;
  priceText: string;
  profitPerUnitText: string;
  unitLabel: string;
  valueIfSold: number;
  valueIfSoldText: string;
  // null: never warn.
  warnAt: string | null;
  batchTrack: boolean;
  batches: {
    no: string;
    exp: string;
    expText: string;
    mrp: number | null;
    qty: number;
    qtyText: string;
    worth: number;
    worthText: string;
    expired: boolean;
    expiresSoon: boolean;
  }[];
  unbatched: number;
  unbatchedText: string;
  // null when the business has no godowns.
  godowns: { id: string; name: string; qty: number; qtyText: string }[] | null;
  recentSales: { saleId: string; date: string; qty: number; qtyText: string; amount: number; amountText: string; customer: string }[];
  soldQty: number;
  soldQtyText: string;
  earned: number;
  earnedText: string;
  history: {
    date: string;
    time: string;
    delta: number;
    deltaText: string;
    reason: StockReason;
    label: string;
    note: string;
    after: number;
    afterText: string;
  }[];
  // The item holds the last 40 movements only.
  historyCapped: boolean;
}
// The item form as typed; the core checks it and builds the item.
export interface ItemForm {
  name: string;
  sku?: string;
  barcode?: string;
  category?: string;
  unit?: string;
  unitPrecision?: string | number;
  loose?: boolean;
  price: string | number;
  cost?: string | number;
  wholesale?: string | number;
  distributor?: string | number;
  slabs?: { minQty: string | number; price: string | number }[];
  mrp?: string | number;
  hsn?: string;
  gstRate?: string | number;
  packUnit?: string;
  packSize?: string | number;
  schemeBuy?: string | number;
  schemeFree?: string | number;
  batchTrack?: boolean;
  lowAt?: string | number;
  supplier?: string;
  supplierPhone?: string;
  image?: string;
  imageChanged?: boolean;
  // Opening stock of a new item; "Stock now" of an edited one (blank keeps it).
  stock?: string | number;
}
export interface ItemFormHints {
  unit: string;
  precision: number;
  marginPct: number | null;
  earnText: string | null;
  unitLabel: string;
  stepHint: string | null;
}
export interface AdjustPreview {
  delta: number;
  after: number;
  afterText: string;
}
export interface GodownRow {
  id: string;
  name: string;
  itemsInStock: number;
  counter: boolean;
}
export interface StockCountTally {
  items: Record<string, number>;
  unknown: Record<string, number>;
}
export type StockCountStep =
  | { scan: string }
  | { id: string; set: number | string }
  | { id: string; step: 1 | -1 }
  | { forget: string }
  | { reset: true }
  | null;
export interface StockCountView {
  tally: StockCountTally;
  matched: string | null;
  rows: {
    id: string;
    name: string;
    counted: number;
    countedText: string;
    book: number;
    bookText: string;
    diff: number;
    diffText: string;
    changed: boolean;
  }[];
  unknown: { code: string; count: number }[];
  changes: number;
  // What saveStockCount takes.
  counts: Record<string, number>;
}
export interface OverStockLine {
  productId: string;
  name: string;
  have: number;
  want: number;
  haveText: string;
  wantText: string;
}
export type CatalogueSourceKey = 'food' | 'beauty';
export interface CatalogueHit {
  barcode: string;
  name: string;
  brand: string;
  quantity: string;
  image: string | null;
  source: CatalogueSourceKey;
  sourceLabel: string;
}
export interface CatalogueRequest {
  source: CatalogueSourceKey;
  host: string;
  path: string;
  query: Record<string, string>;
}
export interface CatalogueFields {
  name: string;
  barcode: string;
  category?: string;
  image: string | null;
  unit?: string;
  unitPrecision?: number;
  price: number | null;
}

interface Op<A extends unknown[], R> {
  args: A;
  result: R;
}

export interface Ops {
  // The audit trail and undo.
  addAuditLog: Op<[entry: AuditInput], AuditEntry>;
  auditView: Op<[filter: AuditFilter], AuditView>;
  auditCsv: Op<[filter: AuditFilter], CsvFile>;
  formatAuditTimestamp: Op<[iso: string], AuditTime>;
  computeAuditDiff: Op<[before: unknown, after: unknown], Record<string, AuditChange> | null>;
  sanitizeAuditData: Op<[value: unknown], unknown>;
  undoableActions: Op<[], string[]>;
  canUndoAs: Op<[], boolean>;
  undoCheck: Op<[entryId: string], UndoCheckResult>;
  // null when undone, else the text key of the reason.
  undoActivity: Op<[entryId: string], UndoReason | null>;
  // Inventory: views.
  inventoryView: Op<[filter: InventoryFilter], InventoryView>;
  filterInventory: Op<[filter: InventoryFilter], string[]>;
  inventorySelection: Op<[ids: string[]], { count: number; allArchived: boolean }>;
  inventoryValue: Op<[], InventoryView['figures']>;
  expiringBatches: Op<[days?: number], ExpiringBatch[]>;
  categoriesOf: Op<[], string[]>;
  godownList: Op<[], GodownEntry[]>;
  godownsView: Op<[], GodownRow[]>;
  itemDetails: Op<[id: string], ItemDetails | null>;
  adjustPreview: Op<[id: string, kind: AdjustKind, qty: number | string], AdjustPreview>;
  itemFormHints: Op<[form: Partial<ItemForm>], ItemFormHints>;
  overStock: Op<[lines: { productId?: string; qty: number; packSize?: number }[]], OverStockLine[]>;
  // Inventory: quantities and units.
  units: Op<[], UnitTable>;
  gstRateChoices: Op<[], number[]>;
  precisionOf: Op<[item: Partial<Item>], number>;
  roundQty: Op<[qty: number, precision: number], number>;
  unitShort: Op<[item: Partial<Item>], string>;
  fmtQty: Op<[qty: number, item: Partial<Item>], string>;
  fmtPacks: Op<[qty: number, item: Partial<Item>], string>;
  lineFactor: Op<[line: { packSize?: number }], number>;
  looseQty: Op<[item: Partial<Item>], number>;
  stockIn: Op<[item: Partial<Item>, godownId: string], number>;
  stockStatus: Op<[item: Partial<Item>], { status: StockStatusKey; label: string }>;
  marginOf: Op<[item: Partial<Item>], { abs: number; pct: number }>;
  isExpired: Op<[batch: ItemBatch], boolean>;
  // Inventory: items and stock.
  addProduct: Op<[item: Partial<Item> & { name: string }], string>;
  updateProduct: Op<[id: string, patch: Partial<Item>], boolean>;
  saveItemForm: Op<[form: ItemForm, id?: string], string>;
  adjustStock: Op<
    [id: string, delta: number, reason?: StockReason, note?: string, batch?: string, godown?: string],
    boolean
  >;
  restoreStock: Op<[id: string, delta: number, reason?: StockReason, note?: string], boolean>;
  archiveProduct: Op<[id: string, archived: boolean], boolean>;
  deleteProduct: Op<[id: string], boolean>;
  bulkUpdateProducts: Op<[ids: string[], patch: Partial<Pick<Item, 'category' | 'supplier' | 'supplierPhone' | 'status'>>], number>;
  bulkDeleteProducts: Op<[ids: string[]], number>;
  renameCategory: Op<[from: string, to: string], number>;
  removeCategory: Op<[name: string], number>;
  tagBatch: Op<[id: string, no: string, exp: string, qty: number | string], boolean>;
  writeOffBatch: Op<[id: string, no: string], boolean>;
  // Inventory: godowns ('' is Main).
  saveGodown: Op<[name: string, id?: string], string>;
  deleteGodown: Op<[id: string], boolean>;
  transferStock: Op<[id: string, from: string, to: string, qty: number | string], boolean>;
  setCounterGodown: Op<[id: string], boolean>;
  // Inventory: the stock count (the tally stays with the page while the program runs).
  stockCount: Op<[tally: StockCountTally | null, step: StockCountStep], StockCountView>;
  stockCountAddItem: Op<[tally: StockCountTally | null, code: string, name: string, price: number | string], StockCountView>;
  saveStockCount: Op<[counts: Record<string, number>], number>;
  // Inventory: the product databases (the requests go through the HTTP client; these read the answers).
  lookupRequests: Op<[code: string], CatalogueRequest[]>;
  searchRequests: Op<[query: string], CatalogueRequest[]>;
  parseLookupAnswer: Op<[answer: unknown, source: CatalogueSourceKey], CatalogueHit | null>;
  // Asking the product databases themselves: null or [] when nothing answers.
  lookupBarcode: Op<[code: string], CatalogueHit | null>;
  searchProducts: Op<[query: string, limit?: number], CatalogueHit[]>;
  parseSearchAnswer: Op<[answer: unknown, source: CatalogueSourceKey], CatalogueHit[]>;
  rankSearchHits: Op<[query: string, hits: CatalogueHit[], limit?: number], CatalogueHit[]>;
  fieldsFromCatalogue: Op<[hit: CatalogueHit], CatalogueFields>;
  guessUnit: Op<[text: string], { unit: string; unitPrecision: number } | null>;
  suggestPrice: Op<[], number | null>;
  // The text catalogue.
  texts: Op<[lang: string], TextTable>;
  t: Op<[lang: string, key: string, params?: TextParams], string>;
  langs: Op<[], Language[]>;
  // This device's own preferences (language, theme, menu, drafts), by the
  // local-storage key a browser build would use; null removes one.
  devicePrefs: Op<[], Record<string, string>>;
  setDevicePref: Op<[key: string, value: string | null], true>;
  // Files the page hands over, saved by the program in Downloads; the answer is the full path.
  saveDownload: Op<[name: string, content: string, encoding?: 'text' | 'base64'], string>;
  // Public services: the PIN-code directory (null when unknown or unreachable).
  lookupPin: Op<[code: string], { city: string; state: string } | null>;
  // Money and numbers.
  inr: Op<[amount: number], string>;
  inrShort: Op<[amount: number], string>;
  round2: Op<[amount: number], number>;
  toNum: Op<[text: string], number>;
  groupIndianDigits: Op<[digits: string], string>;
  // The shop calculator.
  calcDisplay: Op<[typed: string], string>;
  calcDiscount: Op<[subtotal: number, kind: DiscountKind, value: number], number>;
  calcGst: Op<[amount: number, rate: number, mode: GstMode, split: GstSplit], GstFigures>;
  calcBill: Op<[input: BillInput], BillFigures>;
  changeDue: Op<[received: number, total: number], number>;
  lineAmount: Op<[qty: number, rate: number], number>;
  tapeTotal: Op<[amounts: number[]], number>;
  jewelleryEstimate: Op<[inputs: CalcInputs<JewelleryInput>], CalcOutcome<JewelleryFigure>>;
  emiCalc: Op<[inputs: CalcInputs<EmiInput>], CalcOutcome<EmiFigure>>;
  sipCalc: Op<[inputs: CalcInputs<SipInput>], CalcOutcome<SipFigure>>;
  marginCalc: Op<[inputs: CalcInputs<MarginInput>], CalcOutcome<MarginFigure>>;
  discountCalc: Op<[inputs: CalcInputs<DiscountCalcInput>], CalcOutcome<DiscountCalcFigure>>;
  breakevenCalc: Op<[inputs: CalcInputs<BreakevenInput>], CalcOutcome<BreakevenFigure>>;
  // State and saving.
  getState: Op<[fields: readonly StateField[]], Partial<ShellFields & DeviceLook>>;
  flushSave: Op<[], boolean>;
  // The vault: set-up, unlock, lock and the owner secret.
  checkVault: Op<[], null>;
  setupPin: Op<[secret: string, options?: { name?: string }], string>;
  unlock: Op<[secret: string], boolean>;
  lock: Op<[discardUnsaved?: boolean | null], null>;
  changeOwnerPinWithCurrent: Op<[current: string, next: string], PinChangeOutcome>;
  usesPass: Op<[], boolean>;
  cleanPin: Op<[text: string, isPassword: boolean], string>;
  // The rule message a new owner secret breaks, or null when it may be used.
  checkOwnerSecret: Op<[secret: string, isPassword: boolean], string | null>;
  // Whether an attempt to open may be tried at all.
  checkOpenSecret: Op<[secret: string], boolean>;
  // Businesses on this device.
  createBusiness: Op<[profile: { name: string }, demo: boolean], string>;
  switchBusiness: Op<[id: string], boolean>;
  selectLockBusiness: Op<[id: string], null>;
  setPickBiz: Op<[flag: boolean], null>;
  // Onboarding: the wizard, its draft and the profile it builds.
  profileConstants: Op<[], ProfileConstants>;
  workshopForType: Op<[type: string], string>;
  onboardingStart: Op<[], WizardStart>;
  saveOnboardingDraft: Op<[step: WizardStep, form: WizardForm], true>;
  clearOnboardingDraft: Op<[], true>;
  onboardingStepError: Op<[step: WizardStep, form: WizardForm], FieldRefusal | null>;
  onboardingProfile: Op<[form: WizardForm], BusinessProfile>;
  // Settings → Business.
  settingsOverview: Op<[], SettingsOverview>;
  businessSettings: Op<[], BusinessSettingsView>;
  setBusiness: Op<[patch: ProfilePatch], true>;
  saveBankAccount: Op<[account: BankAccountInput], string>;
  deleteBankAccount: Op<[id: string], boolean>;
  setDefaultBankAccount: Op<[id: string], boolean>;
  addBranch: Op<[branch: BranchInput], string>;
  deleteBranch: Op<[id: string], boolean>;
  setTeamMode: Op<[mode: 'team' | 'individual'], true>;
  gstinChecksum: Op<[gstin: string], boolean>;
  verifyGSTIN: Op<[gstin: string], GstinVerdict>;
  verifyOwnerPin: Op<[pin: string], boolean>;
  deleteBusiness: Op<[id: string], null>;
  // The menu: what the frame draws, who may open a screen, and the device's order and hiding.
  navView: Op<[], NavView>;
  canOpenRoute: Op<[path: string], RouteAccess>;
  moveApp: Op<[href: string, direction: 'up' | 'down'], boolean>;
  hideApp: Op<[href: string], boolean>;
  unhideApp: Op<[href: string], boolean>;
  unhideAllApps: Op<[], boolean>;
  resetAppOrder: Op<[], boolean>;
  toggleQuickAccess: Op<[href: string], boolean>;
  setNavCollapsed: Op<[collapsed: boolean], boolean>;
  // Keyboard shortcuts, saved with the business.
  shortcuts: Op<[], ShortcutsView>;
  setShortcut: Op<[id: string, combo: string | null], ShortcutOutcome>;
  resetShortcuts: Op<[], number>;
  // The look and language of this device.
  setTheme: Op<[theme: ThemeChoice], ThemeChoice>;
  setLang: Op<[code: LangCode], LangCode>;
}
export type OpName = keyof Ops;

// Operations whose answer depends only on their arguments: answers are kept
// and reused, so a screen that redraws asks the core once per distinct input.
// The owner-secret checks are left out on purpose: typed PINs are not kept.
const PURE: ReadonlySet<OpName> = new Set<OpName>([
  'inr',
  'inrShort',
  'round2',
  'toNum',
  'groupIndianDigits',
  'calcDisplay',
  'calcDiscount',
  'calcGst',
  'calcBill',
  'changeDue',
  'lineAmount',
  'tapeTotal',
  'jewelleryEstimate',
  'emiCalc',
  'sipCalc',
  'marginCalc',
  'discountCalc',
  'breakevenCalc',
  'units',
  'gstRateChoices',
  'precisionOf',
  'roundQty',
  'unitShort',
  'fmtQty',
  'fmtPacks',
  'lineFactor',
  'looseQty',
  'stockIn',
  'stockStatus',
  'marginOf',
  'computeAuditDiff',
  'sanitizeAuditData',
  'undoableActions',
  'lookupRequests',
  'searchRequests',
  'parseLookupAnswer',
  'parseSearchAnswer',
  'rankSearchHits',
  'guessUnit',
  'langs',
  'gstinChecksum',
  'verifyGSTIN',
  'profileConstants',
]);

// ---- Connection state ----------------------------------------------------------

// ok: the core answers. unreachable: no answer (the program is closed or
// starting). denied: the core refused this page's key. no-key: the page was
// opened without a key.
export type Connection = 'ok' | 'unreachable' | 'denied' | 'no-key';

let connection: Connection = 'ok';
const connectionListeners = new Set<() => void>();

function setConnection(next: Connection): void {
  if (next === connection) return;
  connection = next;
  for (const fn of connectionListeners) fn();
}

export function currentConnection(): Connection {
  return connection;
}

export function onConnectionChange(fn: () => void): () => void {
  connectionListeners.add(fn);
  return () => connectionListeners.delete(fn);
}

// Why a call did not give a result: the core's own sentence (refused), or a
// transport fault that the frame shows as a banner.
export class CoreError extends Error {
  readonly kind: 'refused' | Exclude<Connection, 'ok'>;
  constructor(kind: CoreError['kind'], message: string) {
    super(message);
    this.name = 'CoreError';
    this.kind = kind;
  }
}

// ---- The access token ------------------------------------------------------------

const TOKEN_KEY = 'tandora.token';

function readSession(): string | null {
  try {
    return window.sessionStorage.getItem(TOKEN_KEY);
  } catch {
    return null;
  }
}

// Moves "#token=..." from the address into session storage and drops it from
// the address bar (and from history), keeping the rest of the address.
export function adoptTokenFromAddress(): void {
  const hash = window.location.hash.replace(/^#/, '');
  if (!hash) return;
  const params = new URLSearchParams(hash);
  const fromAddress = params.get('token');
  if (!fromAddress) return;
  try {
    window.sessionStorage.setItem(TOKEN_KEY, fromAddress);
  } catch {
    memoryToken = fromAddress;
  }
  params.delete('token');
  if (params.get('window') === '1') {
    try {
      window.sessionStorage.setItem(WINDOW_KEY, '1');
    } catch {
      memoryInWindow = true;
    }
  }
  params.delete('window');
  const rest = params.toString();
  const url = window.location.pathname + window.location.search + (rest ? `#${rest}` : '');
  window.history.replaceState(window.history.state, '', url);
}

// Used only when the browser refuses session storage.
let memoryToken: string | null = null;
let memoryInWindow = false;

const WINDOW_KEY = 'brisko.window';

// Whether the page runs in the program's own window (rather than a browser
// pointed at the same address).
export function inAppWindow(): boolean {
  try {
    return window.sessionStorage.getItem(WINDOW_KEY) === '1' || memoryInWindow;
  } catch {
    return memoryInWindow;
  }
}

function token(): string | null {
  return readSession() ?? memoryToken;
}

// ---- Calls -------------------------------------------------------------------------

interface Reply {
  ok: boolean;
  result?: unknown;
  error?: string;
}

function isReply(v: unknown): v is Reply {
  return typeof v === 'object' && v !== null && typeof (v as { ok?: unknown }).ok === 'boolean';
}

const NO_KEY = 'This page was opened without its access key. Open Brisko from its window, or use the address it printed when it started.';
const DENIED = 'Brisko did not accept this page’s access key (was the program restarted?). Open the address it printed when it started.';
const UNREACHABLE = 'Brisko is not reachable. Check that the program is running; this page reconnects by itself.';
const UNREADABLE = 'Brisko gave an answer this page cannot read.';

async function send<K extends OpName>(op: K, args: Ops[K]['args']): Promise<Ops[K]['result']> {
  const key = token();
  if (!key) {
    setConnection('no-key');
    throw new CoreError('no-key', NO_KEY);
  }
  let res: Response;
  try {
    res = await fetch('/api/call', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
      body: JSON.stringify({ op, args }),
      cache: 'no-store',
    });
  } catch {
    setConnection('unreachable');
    throw new CoreError('unreachable', UNREACHABLE);
  }
  if (res.status === 401 || res.status === 403) {
    setConnection('denied');
    throw new CoreError('denied', DENIED);
  }
  let body: unknown;
  try {
    body = await res.json();
  } catch {
    if (res.status >= 500 || res.status === 404) setConnection('unreachable');
    throw new CoreError('unreachable', UNREADABLE);
  }
  if (!isReply(body)) throw new CoreError('unreachable', UNREADABLE);
  setConnection('ok');
  if (body.ok) return body.result as Ops[K]['result'];
  throw new CoreError('refused', typeof body.error === 'string' && body.error ? body.error : 'Brisko could not do that.');
}

const PURE_LIMIT = 4000;
const pureAnswers = new Map<string, Promise<unknown>>();

// Calls operation `op` of the core with `args`. Resolves with its result;
// rejects with a CoreError whose message is the sentence to show.
export function call<K extends OpName>(op: K, ...args: Ops[K]['args']): Promise<Ops[K]['result']> {
  if (!PURE.has(op)) return send(op, args);
  const key = `${op}\u0000${JSON.stringify(args)}`;
  const kept = pureAnswers.get(key);
  if (kept) return kept as Promise<Ops[K]['result']>;
  const answer = send(op, args);
  if (pureAnswers.size >= PURE_LIMIT) pureAnswers.clear();
  pureAnswers.set(key, answer);
  answer.catch(() => pureAnswers.delete(key));
  return answer;
}

// Asks the core to write what is pending while the page goes away: the
// request is allowed to outlive the page, and nobody waits for its answer.
export function callAsPageLeaves(op: 'flushSave'): void {
  const key = token();
  if (!key) return;
  try {
    void fetch('/api/call', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
      body: JSON.stringify({ op, args: [] }),
      cache: 'no-store',
      keepalive: true,
    }).catch(() => undefined);
  } catch {
    // A page already being torn down may refuse new requests; nothing to report to.
  }
}

// The sentence to show for a failed call.
export function errorText(err: unknown): string {
  if (err instanceof Error && err.message) return err.message;
  return 'Something went wrong while talking to Brisko.';
}

// ---- The event stream ----------------------------------------------------------------

type FieldListener = { fields: ReadonlySet<string> | 'all'; fn: () => void };
const fieldListeners = new Set<FieldListener>();
let source: EventSource | null = null;
let retryTimer: number | undefined;
let lostTouch = false;

function notify(changed: readonly string[] | 'all'): void {
  for (const l of [...fieldListeners]) {
    if (changed === 'all' || l.fields === 'all' || changed.some((f) => (l.fields as ReadonlySet<string>).has(f))) l.fn();
  }
}

function openStream(): void {
  const key = token();
  if (!key) {
    setConnection('no-key');
    return;
  }
  const es = new EventSource(`/api/events?token=${encodeURIComponent(key)}`);
  source = es;
  es.onopen = () => setConnection('ok');
  es.onmessage = (ev: MessageEvent<string>) => {
    let changed: unknown;
    try {
      changed = (JSON.parse(ev.data) as { changed?: unknown }).changed;
    } catch {
      return;
    }
    setConnection('ok');
    if (lostTouch) {
      // Changes made while the stream was down were not announced: re-read everything.
      lostTouch = false;
      notify('all');
    } else if (Array.isArray(changed) && changed.length) {
      notify(changed.filter((f): f is string => typeof f === 'string'));
    }
  };
  es.onerror = () => {
    lostTouch = true;
    setConnection('unreachable');
    if (es.readyState === EventSource.CLOSED) {
      // The browser gave up (a refused key or a dead server): try again shortly.
      es.close();
      if (source === es) source = null;
      window.clearTimeout(retryTimer);
      retryTimer = window.setTimeout(openStream, 3000);
    }
  };
}

// Starts listening to the core's change announcements (once per page).
export function startEvents(): void {
  if (!source) openStream();
}

// Runs `fn` whenever one of `fields` (top-level state fields) changes, or
// after the stream reconnects. Pass 'all' to hear every change.
export function onFieldsChange(fields: readonly string[] | 'all', fn: () => void): () => void {
  const l: FieldListener = { fields: fields === 'all' ? 'all' : new Set(fields), fn };
  fieldListeners.add(l);
  return () => fieldListeners.delete(l);
}

// ---- Start-up ------------------------------------------------------------------------

adoptTokenFromAddress();
