/*
 * Works out what can still come back from a bill, prices it, and books or unbooks the credit note
 * with its side effects. Requests are first resolved to an Against, from which the sold lines and
 * the bill's earlier notes follow. quoteReturn and addCreditNote share clampedOf, so the figures
 * shown while typing and those saved come from the same sums. A new note gathers its stock moves,
 * the sale's returned value, the notes list and the log entry in one FieldChanges that is
 * committed once. Deleting replays the stored note with the sign turned round.
 */
#include "billing/returns/credit_notes.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audit/audit.hpp"
#include "billing/documents/numbering.hpp"
#include "billing/party/ledger.hpp"
#include "billing/returns/return_lines.hpp"
#include "billing/tax.hpp"
#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/products_edit.hpp"
#include "inventory/quantity.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr size_t kReasonMost = 200;
const char* const kNotePrefix = "CN-";

// The bill goods come back against: an invoice (and the sale carrying its
// payment and stock), or a counter sale.
struct Against {
  RecordPtr invoice;
  RecordPtr sale;
  bool found() const { return invoice || sale; }
};

// An invoiceId in the request wins: when that invoice is missing the result stays empty, and
// saleId is not tried. The invoice may be found without its sale, so callers test a.sale on its
// own before using it.
Against againstOf(const State& state, const Json& request) {
  Against a;
  if (const std::string id = textField(request, "invoiceId"); !id.empty()) {
    a.invoice = findById(state.list("invoices"), id);
    if (a.invoice) a.sale = findById(state.list("sales"), textField(*a.invoice, "saleId"));
    return a;
  }
  if (const std::string id = textField(request, "saleId"); !id.empty()) {
    a.sale = findById(state.list("sales"), id);
    // A sale an invoice made was billed by the invoice's items.
    if (a.sale)
      if (const std::string inv = textField(*a.sale, "invoiceId"); !inv.empty())
        a.invoice = findById(state.list("invoices"), inv);
  }
  return a;
}

// Needs a.found(), since without an invoice the sale is dereferenced unchecked. The order of these
// lines matters: their positions are the indexes the dialog sends back.
Json soldOf(const State& state, const Against& a) {
  return a.invoice ? invoiceLines(*a.invoice) : counterSaleLines(*a.sale, *state.list("products"));
}

// The earlier notes of the same bill, which what is returnable leaves out.
Json earlierNotes(const State& state, const Against& a) {
  Json out = Json::array();
  const std::string invoiceId = a.invoice ? textField(*a.invoice, "id") : "";
  const std::string saleId = a.sale ? textField(*a.sale, "id") : "";
  for (const auto& n : *state.list("creditNotes")) {
    const std::string noteInvoice = textField(*n, "invoiceId");
    // With an invoice, notes match on its id alone. For a counter sale a note must carry no
    // invoiceId as well as the same saleId, so a note written against an invoice's items is not
    // counted against sale lines.
    const bool same =
        !invoiceId.empty() ? noteInvoice == invoiceId : noteInvoice.empty() && textField(*n, "saleId") == saleId;
    if (same) out.push_back(toJson(*n));
  }
  return out;
}

// The asked quantities cut to what each item is counted in (whole pieces,
// grams of a loose item), so the note and the stock it moves agree.
Json askedInUnits(const State& state, const Json& sold, const Json& asked) {
  if (!asked.is_array()) return Json::array();
  Json out = Json::array();
  for (const auto& ask : asked) {
    if (!ask.is_object()) continue;
    const double at = numOr0(ask, "index");
    Json cut = {{"index", at}, {"qty", typedQty(ask.value("qty", Json()))}};
    // The index comes from the caller, so it is checked for range and wholeness before the cast to
    // size_t. An ask that fails this, or whose product is gone, is still passed on with its typed
    // quantity, leaving clampReturn to deal with it.
    if (at >= 0 && at < static_cast<double>(sold.size()) && at == std::floor(at))
      if (const RecordPtr item =
              findById(state.list("products"), textField(sold[static_cast<size_t>(at)], "productId"))) {
        const double scale = std::pow(10.0, precisionOf(*item));
        // Rounds down, so that no more comes back than was typed: at precision 0, 2.7 becomes 2.
        // The 1e-9 makes up for binary fractions: at precision 2, 0.29 * 100 gives
        // 28.999999999999996, which a bare floor would turn into 0.28.
        cut["qty"] = std::floor(cut["qty"].get<double>() * scale + 1e-9) / scale;
      }
    out.push_back(std::move(cut));
  }
  return out;
}

// The same sold list goes to both the unit cut and the clamp, because the asked indexes point into
// it.
ClampedReturn clampedOf(const State& state, const Against& a, const Json& request) {
  const Json sold = soldOf(state, a);
  return clampReturn(sold, earlierNotes(state, a), askedInUnits(state, sold, request.value("lines", Json::array())));
}

TaxType taxTypeOfBill(const Against& a) {
  return a.invoice ? taxTypeOf(field(*a.invoice, "taxType")) : TaxType::CgstSgst;
}
// Without a sale there is no balance to set a return against, so the whole total then counts as
// money to pay back.
double openBalanceOf(const Against& a) { return a.sale ? saleBalance(*a.sale) : 0; }

struct Party {
  std::string name, phone, gstin;
};
Party partyOf(const Against& a) {
  if (a.invoice)
    return {textField(*a.invoice, "billTo"), textField(*a.invoice, "billPhone"), textField(*a.invoice, "billGstin")};
  return {textField(*a.sale, "customer"), textField(*a.sale, "custPhone"), textField(*a.sale, "custGstin")};
}

// A missing, zero or negative pack size counts as 1, so multiplying by it leaves the quantity as
// it is.
double packOf(const Json& line) {
  const double p = numOr0(line, "packSize");
  return p > 0 ? p : 1;
}

// The unit cost of a returned line: the sale line's of the same product (or
// name), else the item's.
double unitCostOf(const Json& item, const Value* sale, ProductsEdit& products) {
  // The first matching line that has a cost wins; matching lines without one are passed over. The
  // name is compared only when the returned item has no productId.
  const std::string id = textField(item, "productId"), name = textField(item, "name");
  if (sale)
    if (const Value* lines = field(*sale, "lines"); lines && lines->is_array())
      for (const Value& l : *lines) {
        const bool same = !id.empty() ? textField(l, "productId") == id : textField(l, "name") == name;
        if (same && field(l, "cost")) return numOr0(l, "cost");
      }
  const Value* product = products.find(id);
  return product ? numOr0(*product, "cost") : 0;
}

// Moves each returned item's goods by sign x qty x pack size (items of
// products only, as a sale takes only those).
void moveGoods(ProductsEdit& products, const Value& items, double sign, const std::string& reason,
               const std::string& note, const std::string& godown, const std::string& date) {
  if (!items.is_array()) return;
  for (const Value& item : items) {
    const std::string id = textField(item, "productId");
    const double qty = numOr0(item, "qty");
    const double pack = numOr0(item, "packSize") > 0 ? numOr0(item, "packSize") : 1;
    const Value* product = products.find(id);
    // Such items are skipped one by one and the rest still move. Writing !(qty > 0) turns away NaN
    // as well as zero and negatives.
    if (id.empty() || !(qty > 0) || !product || !isProduct(*product)) continue;
    StockMove m;
    // The move is in single pieces: 2 packs of 10 give +20 when a note is saved and -20 when it is
    // deleted. The pack rule has to stay the same as packOf, which the note's cost uses.
    m.delta = sign * qty * pack;
    m.reason = reason;
    m.note = note;
    m.batch = textField(item, "batch");
    m.godown = godown;
    m.date = date;
    products.move(id, m);
  }
}

// Shifts the returned value by a difference: plus the note's total on saving, minus it on
// deleting. It works on the pending sales list, so sales edits already in the same change are
// kept. The result stops at 0: 300 returned less 500 gives 0, not -200.
void setSaleReturned(Store& store, FieldChanges& changes, std::string_view saleId, double by) {
  auto next = replaceById(pendingList(store, changes, "sales"), saleId, [&](const Value& sale) {
    Json copy = toJson(sale);
    copy["returned"] = std::max(0.0, round2(numOr0(sale, "returned") + by));
    return copy;
  });
  if (next) setChange(changes, "sales", Field::of(*next));
}

// The action and entityId are what undo works from: creditNoteCreateReversal reads the note's id
// back out of entityId.
Json noteEntry(const char* action, const std::string& id, const Said& summary) {
  return {{"action", action},
          {"module", "sales"},
          {"entityType", "creditnote"},
          {"entityId", id},
          {"summary", summary.english()},
          {"said", summary.json()},
          {"outcome", "success"}};
}

std::vector<std::string> noteNumbers(const State& state) {
  std::vector<std::string> out;
  for (const auto& n : *state.list("creditNotes")) out.push_back(textField(*n, "no"));
  return out;
}

std::optional<Error> requestRefusal(const Json& request, const std::string& today) {
  if (const std::string date = textField(request, "date"); !date.empty()) {
    int y = 0, m = 0, d = 0;
    // Dates are compared as text, which follows the calendar only for the fixed ten-character
    // form: "2024-03-09" sorts before "2024-03-10". An empty date passes and addCreditNote takes
    // it as today.
    if (date.size() != 10 || !parseISODate(date, y, m, d) || date > today) return keyedError("rt_err_date");
  }
  // An empty mode passes, since addCreditNote falls back to cash when money is due. The RefundMode
  // shape in the contract lists the same four modes, so a new one has to be added in both places.
  if (const std::string mode = textField(request, "refundMode"); !mode.empty())
    if (mode != "cash" && mode != "upi" && mode != "bank" && mode != "cheque") return keyedError("rt_err_refund_mode");
  if (const Json* reason = field(request, "reason"); reason && !reason->is_null())
    if (textValueRefusal("Reason", *reason, {kReasonMost, false}))
      return keyedError("rt_err_reason", {{"n", std::to_string(kReasonMost)}});
  return std::nullopt;
}

}  // namespace

Result<Json> returnView(const State& state, const Json& against) {
  const Against a = againstOf(state, against);
  if (!a.found()) return keyedError("rt_err_gone");
  const Json sold = soldOf(state, a);
  // Holds one figure per sold line, in the same order, so can[i] belongs to sold[i].
  const std::vector<double> can = returnableQty(sold, earlierNotes(state, a));
  Json title = Json::object();
  if (a.invoice) title["invoiceNo"] = textField(*a.invoice, "no");
  Json lines = Json::array();
  for (size_t i = 0; i < sold.size(); ++i) {
    const Json& l = sold[i];
    // The index is the line's position in soldOf, and quoteReturn and addCreditNote look the line
    // up by it again. Lines with nothing left to return are therefore still listed.
    Json row = {{"index", i},
                {"name", textField(l, "name")},
                {"unit", textField(l, "unit").empty() ? std::string("pcs") : textField(l, "unit")},
                {"sold", numOr0(l, "qty")},
                {"canReturn", can[i]},
                {"rate", numOr0(l, "rate")},
                {"gstRate", numOr0(l, "gstRate")}};
    if (numOr0(l, "packSize") > 1) row["packSize"] = numOr0(l, "packSize");
    if (truthy(field(l, "free"))) row["free"] = true;
    lines.push_back(std::move(row));
  }
  return Json{{"title", title},
              {"customer", partyOf(a).name},
              {"taxType", taxTypeName(taxTypeOfBill(a))},
              {"openBalance", openBalanceOf(a)},
              {"lines", lines}};
}

// Does not run requestRefusal, so a half-typed request with a bad date or long reason still gets
// its figures. A bill that is gone gives zeros, where returnView gives an error.
Json quoteReturn(const State& state, const Json& request) {
  Json out = {{"value", 0}, {"offUdhar", 0}, {"payBack", 0}, {"overLimit", false}, {"lines", Json::array()}};
  const Against a = againstOf(state, request);
  if (!a.found()) return out;
  const ClampedReturn back = clampedOf(state, a, request);
  const double value = itemsTotal(*makeRecord(back.items), taxTypeOfBill(a));
  const double open = openBalanceOf(a);
  out["value"] = value;
  // A return of 500 against an open balance of 300 takes 300 off the balance and pays back 200; a
  // return of 200 takes off 200 and pays back nothing.
  out["offUdhar"] = std::min(value, open);
  out["payBack"] = std::max(0.0, roundPlain(value - open));
  out["overLimit"] = back.over;
  // The quantities given are the clamped ones; index and items run in parallel, so both are read
  // at the same i.
  for (size_t i = 0; i < back.index.size(); ++i)
    out["lines"].push_back({{"index", back.index[i]}, {"qty", back.items[i]["qty"]}});
  return out;
}

// Everything that can stop the save comes before the first change is built, so an early return
// leaves the store as it was.
Result<std::string> addCreditNote(Store& store, const Json& request) {
  const std::string today = store.today();
  if (auto refused = requestRefusal(request, today)) return *refused;
  const State& state = store.getState();
  const Against a = againstOf(state, request);
  if (!a.found()) return std::string();
  const ClampedReturn back = clampedOf(state, a, request);
  if (back.items.empty()) return std::string();

  const TaxType taxType = taxTypeOfBill(a);
  const double total = itemsTotal(*makeRecord(back.items), taxType);
  const std::string no = nextDocNo(kNotePrefix, noteNumbers(state), "");
  // Leaving restock out means the goods go back; a value that is present is judged by truthy, so
  // an explicit null means no restock.
  const bool restock = !request.contains("restock") || truthy(field(request, "restock"));
  const std::string date = textField(request, "date").empty() ? today : textField(request, "date");
  const std::string godown = a.sale ? textField(*a.sale, "godownId") : "";
  // Uses the sale as it stood before this return, because setSaleReturned only touches the pending
  // change further down.
  const double refund = std::max(0.0, roundPlain(total - openBalanceOf(a)));
  const Party party = partyOf(a);

  FieldChanges changes;
  ProductsEdit products(store, changes);
  double cost = 0;
  // Cost is per piece, so 2 packs of 10 at a cost of 12 add 240. Goods that do not go back into
  // stock leave the note's cost at 0.
  if (restock)
    for (const auto& item : back.items)
      cost += unitCostOf(item, a.sale.get(), products) * numOr0(item, "qty") * packOf(item);

  const std::string id = store.newId("cn");
  Json note = {{"id", id}, {"no", no}, {"date", date}};
  if (a.sale) note["saleId"] = textField(*a.sale, "id");
  if (a.invoice) note["invoiceId"] = textField(*a.invoice, "id");
  note["customer"] = party.name;
  note["custPhone"] = party.phone;
  note["custGstin"] = party.gstin;
  note["taxType"] = taxTypeName(taxType);
  note["items"] = back.items;
  note["total"] = total;
  note["cost"] = restock ? roundPlain(cost) : 0;
  note["restock"] = restock;
  note["refund"] = refund;
  // A mode sent with a return that the open balance takes in full is dropped.
  if (refund > 0)
    note["refundMode"] = textField(request, "refundMode").empty() ? "cash" : textField(request, "refundMode");
  if (const std::string reason = trimText(textField(request, "reason")); !reason.empty()) note["reason"] = reason;
  const RecordPtr stored = makeRecord(note);

  if (restock) moveGoods(products, *field(*stored, "items"), +1, "return", "Return " + no, godown, date);
  products.finish();
  if (a.sale) setSaleReturned(store, changes, textField(*a.sale, "id"), total);
  // New notes go to the front; creditNotesView does not sort and relies on this for its order.
  setChange(changes, "creditNotes", Field::of(prepend(pendingList(store, changes, "creditNotes"), stored)));
  const TextValues said = {{"no", no}, {"total", inr(total)}, {"customer", party.name}, {"refund", inr(refund)}};
  appendAuditEntry(store, changes,
                   noteEntry("creditnote.create", id, {refund > 0 ? "rt_aud_created_refund" : "rt_aud_created", said}));
  store.commit(changes);
  return id;
}

bool deleteCreditNote(Store& store, std::string_view id) {
  FieldChanges changes;
  if (!deleteCreditNoteInto(store, changes, id)) return false;
  store.commit(changes);
  return true;
}

// Reads the pending lists, not the committed state, so it fits into a change that already holds
// other edits. The caller commits.
bool deleteCreditNoteInto(Store& store, FieldChanges& changes, std::string_view id) {
  const RecordPtr note = findById(pendingList(store, changes, "creditNotes"), id);
  if (!note) return false;
  const std::string no = textField(*note, "no"), saleId = textField(*note, "saleId");
  const RecordPtr sale = saleId.empty() ? nullptr : findById(pendingList(store, changes, "sales"), saleId);
  // The stored flag decides, so a note saved without restock moves nothing. When the sale has gone
  // the goods still leave, with an empty godown.
  if (truthy(field(*note, "restock")))
    if (const Value* items = field(*note, "items")) {
      ProductsEdit products(store, changes);
      moveGoods(products, *items, -1, "adjust", "Credit note " + no + " deleted",
                sale ? textField(*sale, "godownId") : "", "");
      products.finish();
    }
  const double total = numOr0(*note, "total");
  // Takes off the total kept on the note, not a fresh sum, so it matches exactly what saving
  // added.
  if (sale) setSaleReturned(store, changes, saleId, -total);
  // With the note off the list, earlierNotes no longer counts it and its quantities become
  // returnable again.
  setChange(changes, "creditNotes", Field::of(*removeById(pendingList(store, changes, "creditNotes"), id)));
  appendAuditEntry(
      store, changes,
      noteEntry("creditnote.delete", std::string(id),
                {"rt_aud_deleted", {{"no", no}, {"total", inr(total)}, {"customer", textField(*note, "customer")}}}));
  return true;
}

Json creditNotesView(const State& state) {
  Json out = Json::array();
  for (const auto& n : *state.list("creditNotes")) {
    const Value* items = field(*n, "items");
    Json row = {{"id", textField(*n, "id")},
                {"no", textField(*n, "no")},
                {"party", textField(*n, "customer")},
                {"date", textField(*n, "date")},
                {"itemCount", items && items->is_array() ? items->size() : 0},
                {"refund", numOr0(*n, "refund")},
                {"total", numOr0(*n, "total")}};
    if (std::string mode = textField(*n, "refundMode"); !mode.empty() && numOr0(*n, "refund") > 0)
      row["refundMode"] = mode;
    // Stays null when the note names an invoice that is gone, even if it also has a saleId; the
    // empty object is only for notes without an invoiceId.
    Json against = nullptr;
    // An invoice deleted since leaves the note against nothing that can be named.
    if (const std::string inv = textField(*n, "invoiceId"); !inv.empty()) {
      if (const RecordPtr invoice = findById(state.list("invoices"), inv))
        against = {{"invoiceNo", textField(*invoice, "no")}, {"invoiceDate", textField(*invoice, "date")}};
    } else if (!textField(*n, "saleId").empty()) {
      against = Json::object();
    }
    row["against"] = against;
    if (std::string reason = textField(*n, "reason"); !reason.empty()) row["reason"] = reason;
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace brisko
