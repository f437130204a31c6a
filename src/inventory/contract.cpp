/*
 * Describes, as shape values, the data exchanged about items, stock, the inventory list, the item
 * form, stock counts and the product databases. Small shapes such as text() and oneOf() are nested
 * into objects and lists, and named shapes refer to each other through shape(), which lets
 * StockCountView use StockCounts although it is defined further down. Item is the root of several
 * others: ItemPart, NewItem and ItemPatch are derived from it, so a change there reaches them too.
 * ItemForm stands apart, since its numbers may arrive as typed text. Objects are closed unless
 * their second argument is true.
 */
#include "inventory/contract.hpp"

#include <algorithm>

#include "inventory/item_fields.hpp"
#include "shell/contract.hpp"

namespace brisko::contract {

using namespace shapes;

namespace {

// A number the form sends as typed.
Shape typed() { return either({text(), number()}); }

// The one list of unit groups, used twice: for the group of each UnitInfo and for the ids in the
// groups list of UnitTable. Keeping both on this function means a unit cannot name a group that
// the table's own list is not allowed to hold. A fifth group must be added here before either side
// may carry it. The ids are fixed keys; the wording shown to people travels beside them as
// groupLabel or label, which are free text, so a label can change without touching this list.
Shape unitGroup() { return oneOf({"count", "weight", "volume", "length"}); }

// Gives the members and not a finished object, so that a caller can add to them before closing the
// shape. InventoryValue uses the list as it is, and the figures of InventoryView add formatted
// texts to it. A member added, renamed or removed here therefore changes both shapes at once, and
// the code that fills each of them has to follow. The list is returned by value, so what one
// caller appends does not show up in the other. The alerts of InventoryView spell out their own
// low, out and blockedCost and are not affected.
std::vector<Member> inventoryValueMembers() {
  // None of these is wrapped in opt or nullable, so an empty inventory still has to report each
  // one, as 0 and not as null or a missing member. They are bare numbers; a formatted version has
  // its own member with Text added to the name, such as atCostText beside atCost, and is given
  // only in the InventoryView figures.
  return {{"atCost", number()}, {"atRetail", number()}, {"items", number()},
          {"low", number()},    {"out", number()},      {"blockedCost", number()}};
}

// The members of Item a caller may give (itemFieldKeys), all optional but `required`; closed.
Shape givenItemFields(std::initializer_list<const char*> required) {
  // These keys decide which members of Item a caller may give, while Item decides what each one
  // looks like. A new field that callers may set must therefore be in both places: in Item alone
  // it is left out of NewItem and ItemPatch, and in the keys alone it has no effect, because the
  // loop below walks the members of Item and never the keys. Neither slip gives an error at this
  // point, so the sign of it is a field refused or absent later on.
  const auto& keys = itemFieldKeys();
  // Filled in the order in which Item declares its members, not in the order of the keys, so
  // reordering the keys leaves the resulting shape as it was. It also takes each member at most
  // once, even if a key were listed twice, because each member of Item is tested once.
  std::vector<Member> members;
  // partialOf makes the members optional except those named in `required`, and the test then drops
  // the ones that are not in the keys. For NewItem that is {"name"}, so a new item needs a name
  // and may leave out the rest; for ItemPatch the list is empty, so an edit may carry a single
  // field. A name in `required` must also be among the keys, or the test removes it and nothing is
  // required after all. The value shapes come over from Item unchanged: price is a number here,
  // while ItemForm also takes it as text.
  for (const Member& m : partialOf(Item::shape(), required).members())
    if (std::find(keys.begin(), keys.end(), m.name) != keys.end()) members.push_back(m);
  // The second argument is left out on purpose of the closed shape: Item itself passes true,
  // because stored records may hold further members, but with true here the members filtered out
  // above could be sent after all as unknown extras. The result is therefore stricter than Item,
  // and a whole stored item does not in general fit NewItem or ItemPatch. The list is local and
  // not used again, so it can be moved.
  return object(std::move(members));
}

}  // namespace

// ---- Items and their stock ----------------------------------------------------------

BRISKO_SHAPE(StockReason, oneOf({"opening", "sale", "purchase", "return", "wastage", "adjust"}))
BRISKO_SHAPE(AdjustKind, oneOf({"purchase", "wastage", "adjust", "return"}))
BRISKO_SHAPE(StockStatusKey, oneOf({"ok", "low", "out"}))
BRISKO_SHAPE(StockMoveEntry, object({
                                 {"date", text()},
                                 {"time", text()},
                                 {"delta", number()},
                                 {"reason", StockReason::shape()},
                                 opt("note", text()),
                                 // A note the program wrote, by its catalogue text.
                                 opt("noteSaid", Said::shape()),
                                 {"after", number()},
                             }))
BRISKO_SHAPE(ItemBatch, object({{"no", text()}, opt("exp", text()), opt("mrp", number()), {"qty", number()}}))
// An item as kept. The core always gives it an id, kind, name, status, stock,
// stock log and dates; the rest is what the form or the caller set. Items are
// stored records, so further members may appear (a staff copy's sealed
// owner-only fields, fields of other screens).
BRISKO_SHAPE(Item, object(
                       {
                           {"id", text()},
                           {"kind", oneOf({"product", "service"})},
                           {"name", text()},
                           opt("sku", text()),
                           opt("barcode", text()),
                           opt("category", text()),
                           opt("unit", text()),
                           opt("unitPrecision", number()),
                           opt("loose", boolean()),
                           opt("price", number()),
                           opt("cost", number()),
                           opt("prices", object({opt("wholesale", number()), opt("distributor", number())})),
                           opt("slabs", listOf(object({{"minQty", number()}, {"price", number()}}))),
                           opt("mrp", number()),
                           opt("offerPrice", number()),
                           opt("hsn", text()),
                           opt("gstRate", number()),
                           opt("pack", object({{"unit", text()}, {"size", number()}})),
                           opt("scheme", object({{"buy", number()}, {"free", number()}})),
                           opt("batchTrack", boolean()),
                           opt("batches", listOf(ItemBatch::shape())),
                           {"stock", number()},
                           opt("stockAt", recordOf(number())),
                           opt("lowAt", number()),
                           opt("supplier", text()),
                           opt("supplierPhone", text()),
                           opt("image", text()),
                           opt("duration", text()),
                           {"status", oneOf({"active", "archived"})},
                           {"stockLog", listOf(StockMoveEntry::shape())},
                           opt("costHistory", listOf(object({{"date", text()}, {"cost", number()}}))),
                           {"createdDate", text()},
                           {"updatedDate", text()},
                       },
                       true))
// An item or any part of one (what the quantity helpers and an edit take).
BRISKO_SHAPE(ItemPart, partialOf(Item::shape()))
// What a caller may give an item (a new one, or an edit): the item's own
// members the core does not keep itself, and nothing else.
BRISKO_SHAPE(NewItem, givenItemFields({"name"}))
BRISKO_SHAPE(ItemPatch, givenItemFields({}))
BRISKO_INLINE_SHAPE(BulkItemPatch, object({
                                       opt("category", text()),
                                       opt("supplier", text()),
                                       opt("supplierPhone", text()),
                                       opt("status", oneOf({"active", "archived"})),
                                   }))
BRISKO_INLINE_SHAPE(ItemIds, listOf(text()))
BRISKO_SHAPE(UnitInfo, object({
                           {"id", text()},
                           {"short", text()},
                           {"label", text()},
                           {"precision", number()},
                           {"group", unitGroup()},
                           {"groupLabel", text()},
                           // "{group} — {unit label}"
                           {"pickerLabel", text()},
                       }))
BRISKO_SHAPE(UnitTable,
             object({
                 {"units", listOf(UnitInfo::shape())},
                 {"groups", listOf(object({{"id", unitGroup()}, {"label", text()}}))},
             }))
BRISKO_INLINE_SHAPE(GstRates, listOf(number()))
BRISKO_INLINE_SHAPE(PackedLine, object({opt("packSize", number())}, true))
BRISKO_INLINE_SHAPE(StockStatusView, object({{"status", StockStatusKey::shape()}, {"label", text()}}))
BRISKO_INLINE_SHAPE(MarginView, object({{"abs", number()}, {"pct", number()}}))

// ---- The list, its figures and one item's details ---------------------------------------

BRISKO_SHAPE(InventorySort, oneOf({"recent", "name", "stock", "value", "margin"}))
BRISKO_SHAPE(InventoryStatus, oneOf({"all", "low", "out", "archived"}))
BRISKO_SHAPE(InventoryFilter, object({
                                  opt("search", text()),
                                  opt("category", text()),
                                  opt("status", InventoryStatus::shape()),
                                  opt("sort", InventorySort::shape()),
                                  // A chosen godown chip ('' is Main); null or absent for none.
                                  opt("godown", nullable(text())),
                                  opt("offset", number()),
                                  opt("limit", number()),
                              }))
BRISKO_SHAPE(InventoryRow, object({
                               {"id", text()},
                               {"name", text()},
                               {"sku", text()},
                               {"barcode", text()},
                               {"category", text()},
                               {"unit", text()},
                               {"stock", number()},
                               {"stockText", text()},
                               {"packsText", text()},
                               {"status", StockStatusKey::shape()},
                               {"statusLabel", text()},
                               {"price", number()},
                               {"priceText", text()},
                               {"cost", number()},
                               {"value", number()},
                               {"valueText", text()},
                               {"marginPct", nullable(number())},
                               {"archived", boolean()},
                               {"batchTrack", boolean()},
                               {"image", text()},
                               // With a godown chip: "{qty} in {godown} · {total} total".
                               opt("godownQty", number()),
                               opt("godownText", text()),
                               opt("godownSaid", Said::shape()),
                           }))
// Stock value over the active products.
BRISKO_SHAPE(InventoryValue, object(inventoryValueMembers()))
BRISKO_SHAPE(ExpiringBatch, object({
                                {"itemId", text()},
                                {"name", text()},
                                {"no", text()},
                                {"exp", text()},
                                {"qty", number()},
                                {"qtyText", text()},
                                {"mrp", nullable(number())},
                                {"value", number()},
                                {"expired", boolean()},
                            }))
BRISKO_INLINE_SHAPE(ExpiringBatches, listOf(ExpiringBatch::shape()))
// Empty id for Main.
BRISKO_SHAPE(GodownEntry, object({{"id", text()}, {"name", text()}}))
BRISKO_INLINE_SHAPE(GodownEntries, listOf(GodownEntry::shape()))
BRISKO_SHAPE(InventoryView, object({
                                {"rows", listOf(InventoryRow::shape())},
                                {"total", number()},
                                {"offset", number()},
                                {"limit", number()},
                                {"tracked", number()},
                                {"figures", [] {
                                   // A lambda called on the spot, because a member's shape has to
                                   // be a single expression and this one needs a loop. It starts
                                   // from the same list as InventoryValue, so the figures hold all
                                   // six of its numbers and add three texts, nine members in
                                   // total. The list is this lambda's own copy, and adding to it
                                   // leaves InventoryValue with its six.
                                   std::vector<Member> members = inventoryValueMembers();
                                   // One text for each figure that is an amount of money: atCost,
                                   // atRetail and blockedCost. The other three, items, low and
                                   // out, have no text beside them. The names are written out and
                                   // not derived, so a new amount in inventoryValueMembers appears
                                   // here as a number by itself, but its text has to be added to
                                   // this list by hand. They are pushed without opt, so a view
                                   // must always carry the texts along with the numbers.
                                   for (const char* t : {"atCostText", "atRetailText", "blockedCostText"})
                                     members.push_back({t, text()});
                                   // Closed like the objects around it, so a figure that is in
                                   // neither the shared list nor the loop above does not belong to
                                   // the shape. What the lambda returns becomes the shape of the
                                   // figures member itself; the trailing call parentheses matter,
                                   // since without them the member would be given the lambda and
                                   // not a shape.
                                   return object(std::move(members));
                                 }()},
                                {"alerts", object({
                                               {"out", number()},
                                               {"low", number()},
                                               {"blockedCost", number()},
                                               {"blockedCostText", text()},
                                               {"expired", number()},
                                               {"expiring", number()},
                                               {"expiryValue", number()},
                                               {"expiryValueText", text()},
                                               {"batches", listOf(ExpiringBatch::shape())},
                                           })},
                                {"segments", object({{"all", number()},
                                                     {"low", number()},
                                                     {"out", number()},
                                                     {"archived", number()}})},
                                {"categories", listOf(text())},
                                {"godowns", listOf(GodownEntry::shape())},
                                // The filter as applied, every member filled in.
                                {"filter", object({
                                               {"search", text()},
                                               {"category", text()},
                                               {"status", InventoryStatus::shape()},
                                               {"sort", InventorySort::shape()},
                                               {"godown", nullable(text())},
                                           })},
                                {"sortLabel", text()},
                                {"sortNext", InventorySort::shape()},
                            }))
BRISKO_INLINE_SHAPE(InventorySelection, object({{"count", number()}, {"allArchived", boolean()}}))
BRISKO_SHAPE(ItemDetails,
             object({
                 {"item", Item::shape()},
                 {"status", StockStatusKey::shape()},
                 {"statusLabel", text()},
                 {"archived", boolean()},
                 {"onShelf", text()},
                 {"onShelfPacks", text()},
                 {"costValue", number()},
                 {"costValueText", text()},
                 {"marginPct", nullable(number())},
                 {"marginAbs", number()},
                 {"priceText", text()},
                 {"profitPerUnitText", text()},
                 {"unitLabel", text()},
                 {"valueIfSold", number()},
                 {"valueIfSoldText", text()},
                 // null: never warn.
                 {"warnAt", nullable(text())},
                 {"batchTrack", boolean()},
                 {"batches", listOf(object({
                                 {"no", text()},
                                 {"exp", text()},
                                 {"expText", text()},
                                 {"mrp", nullable(number())},
                                 {"qty", number()},
                                 {"qtyText", text()},
                                 {"worth", number()},
                                 {"worthText", text()},
                                 {"expired", boolean()},
                                 {"expiresSoon", boolean()},
                             }))},
                 {"unbatched", number()},
                 {"unbatchedText", text()},
                 // null when the business has no godowns.
                 {"godowns", nullable(listOf(
                                 object({{"id", text()}, {"name", text()}, {"qty", number()}, {"qtyText", text()}})))},
                 {"recentSales", listOf(object({
                                     {"saleId", text()},
                                     {"date", text()},
                                     {"qty", number()},
                                     {"qtyText", text()},
                                     {"amount", number()},
                                     {"amountText", text()},
                                     {"customer", text()},
                                 }))},
                 {"soldQty", number()},
                 {"soldQtyText", text()},
                 {"earned", number()},
                 {"earnedText", text()},
                 {"history", listOf(object({
                                 {"date", text()},
                                 {"time", text()},
                                 {"delta", number()},
                                 {"deltaText", text()},
                                 {"reason", StockReason::shape()},
                                 {"label", text()},
                                 {"note", text()},
                                 {"noteSaid", nullable(Said::shape())},
                                 {"after", number()},
                                 {"afterText", text()},
                             }))},
                 // The item holds the last 40 movements only.
                 {"historyCapped", boolean()},
             }))
// A removal that asks for more than the item, or the godown it comes from, holds.
BRISKO_SHAPE(RemovalShortfall, object({
                                   {"where", oneOf({"item", "godown", "main"})},
                                   {"godownId", text()},
                                   {"have", number()},
                                   {"want", number()},
                                   {"haveText", text()},
                                   {"wantText", text()},
                               }))
BRISKO_SHAPE(AdjustPreview, object({{"delta", number()},
                                    {"after", number()},
                                    {"afterText", text()},
                                    {"overStock", nullable(RemovalShortfall::shape())}}))
BRISKO_SHAPE(GodownRow, object({{"id", text()}, {"name", text()}, {"itemsInStock", number()}, {"counter", boolean()}}))
BRISKO_INLINE_SHAPE(GodownRows, listOf(GodownRow::shape()))
// The lines of a document being made (a bill, an invoice): what is asked of each item.
BRISKO_INLINE_SHAPE(DocumentLines,
                    listOf(object({opt("productId", text()), {"qty", number()}, opt("packSize", number())}, true)))
BRISKO_SHAPE(OverStockLine, object({
                                {"productId", text()},
                                {"name", text()},
                                {"have", number()},
                                {"want", number()},
                                {"haveText", text()},
                                {"wantText", text()},
                            }))
BRISKO_INLINE_SHAPE(OverStockLines, listOf(OverStockLine::shape()))

// ---- The item form --------------------------------------------------------------------

// The item form as typed; the core checks it and builds the item.
BRISKO_SHAPE(ItemForm, object({
                           {"name", text()},
                           opt("sku", text()),
                           opt("barcode", text()),
                           opt("category", text()),
                           opt("unit", text()),
                           opt("unitPrecision", typed()),
                           opt("loose", boolean()),
                           {"price", typed()},
                           opt("cost", typed()),
                           opt("wholesale", typed()),
                           opt("distributor", typed()),
                           opt("slabs", listOf(object({{"minQty", typed()}, {"price", typed()}}))),
                           opt("mrp", typed()),
                           // Left out, the offer stays as it is; blank, there is none.
                           opt("offerPrice", typed()),
                           opt("hsn", text()),
                           opt("gstRate", typed()),
                           opt("packUnit", text()),
                           opt("packSize", typed()),
                           opt("schemeBuy", typed()),
                           opt("schemeFree", typed()),
                           opt("batchTrack", boolean()),
                           opt("lowAt", typed()),
                           opt("supplier", text()),
                           opt("supplierPhone", text()),
                           opt("image", text()),
                           opt("imageChanged", boolean()),
                           // Opening stock of a new item; "Stock now" of an edited one (blank keeps it).
                           opt("stock", typed()),
                       }))
// The form while it is being filled.
BRISKO_SHAPE(ItemFormDraft, partialOf(ItemForm::shape()))
BRISKO_SHAPE(ItemFormHints, object({
                                {"unit", text()},
                                {"precision", number()},
                                {"marginPct", nullable(number())},
                                {"earnText", nullable(text())},
                                {"unitLabel", text()},
                                {"stepHint", nullable(text())},
                            }))

// ---- The stock count ---------------------------------------------------------------------

BRISKO_SHAPE(StockCountTally, object({{"items", recordOf(number())}, {"unknown", recordOf(number())}}))
BRISKO_INLINE_SHAPE(TallyOrNone, nullable(StockCountTally::shape()))
// One step of counting; null just gives the rows.
BRISKO_SHAPE(StockCountStep, either({
                                 object({{"scan", text()}}),
                                 object({{"id", text()}, {"set", typed()}}),
                                 object({{"id", text()}, {"step", number()}}),
                                 object({{"forget", text()}}),
                                 object({{"reset", boolean()}}),
                                 null(),
                             }))
BRISKO_SHAPE(StockCountView, object({
                                 {"tally", StockCountTally::shape()},
                                 {"matched", nullable(text())},
                                 {"rows", listOf(object({
                                              {"id", text()},
                                              {"name", text()},
                                              {"counted", number()},
                                              {"countedText", text()},
                                              {"book", number()},
                                              {"bookText", text()},
                                              {"diff", number()},
                                              {"diffText", text()},
                                              {"changed", boolean()},
                                          }))},
                                 {"unknown", listOf(object({{"code", text()}, {"count", number()}}))},
                                 {"changes", number()},
                                 // What saveStockCount takes.
                                 {"counts", StockCounts::shape()},
                             }))
BRISKO_INLINE_SHAPE(StockCounts, recordOf(number()))

// ---- The product databases ------------------------------------------------------------------

BRISKO_SHAPE(CatalogueSourceKey, oneOf({"food", "beauty"}))
BRISKO_SHAPE(CatalogueHit, object({
                               {"barcode", text()},
                               {"name", text()},
                               {"brand", text()},
                               {"quantity", text()},
                               {"image", nullable(text())},
                               {"source", CatalogueSourceKey::shape()},
                               {"sourceLabel", text()},
                           }))
BRISKO_INLINE_SHAPE(CatalogueHits, listOf(CatalogueHit::shape()))
BRISKO_SHAPE(CatalogueRequest, object({
                                   {"source", CatalogueSourceKey::shape()},
                                   {"host", text()},
                                   {"path", text()},
                                   {"query", recordOf(text())},
                               }))
BRISKO_INLINE_SHAPE(CatalogueRequests, listOf(CatalogueRequest::shape()))
BRISKO_SHAPE(CatalogueFields, object({
                                  {"name", text()},
                                  {"barcode", text()},
                                  opt("category", text()),
                                  {"image", nullable(text())},
                                  opt("unit", text()),
                                  opt("unitPrecision", number()),
                                  {"price", nullable(number())},
                              }))
BRISKO_INLINE_SHAPE(UnitGuess, object({{"unit", text()}, {"unitPrecision", number()}}))

}  // namespace brisko::contract
