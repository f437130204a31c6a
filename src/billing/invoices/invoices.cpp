/*
 * Builds each change to the invoice register as one set of FieldChanges and commits it once, so
 * the invoice, its sale, the number counter and the activity entry land together. addInvoice does
 * its own checks first, then takes the number and id, makes or links the sale, and only then
 * stores the invoice, because the sale needs the id and number while the invoice needs the batches
 * the sale drew. Steps that must see earlier ones in the same change read through pendingList
 * instead of the state. A refusal returns before the commit.
 */
#include "billing/invoices/invoices.hpp"

#include <unordered_map>

#include "audit/audit.hpp"
#include "billing/documents/numbering.hpp"
#include "billing/gst/edoc.hpp"
#include "billing/invoices/invoice_input.hpp"
#include "billing/sales.hpp"
#include "billing/tax.hpp"
#include "core/dates.hpp"
#include "core/field_rules.hpp"
#include "core/money.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "inventory/quantity.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

std::string buyerOf(const Value& invoice) {
  const std::string name = textField(invoice, "billTo");
  return name.empty() ? "Walk-in" : name;
}

// A missing or zero pack size counts as 1, which keeps the division in saleOf valid.
double packOf(const Json& line) {
  const double pack = numOr0(line, "packSize");
  return pack > 0 ? pack : 1;
}

// What the activity log names: the sum of qty x rate, before tax.
double valueBeforeTax(const Value& invoice) {
  // Discounts and pack sizes do not enter: 2 at 50 counts as 100 whatever discount the line
  // carries.
  double sum = 0;
  if (const Value* items = field(invoice, "items"); items && items->is_array())
    for (const Value& line : *items) sum += numOr0(line, "qty") * numOr0(line, "rate");
  return round2(sum);
}

Json invoiceEntry(const char* action, const std::string& id, const Said& summary) {
  return {{"action", action}, {"module", "sales"},            {"entityType", "invoice"},
          {"entityId", id},   {"summary", summary.english()}, {"said", summary.json()},
          {"outcome", "success"}};
}

// The products the invoice names, read once for their cost and batches.
std::unordered_map<std::string, RecordPtr> productsOf(const Records& products, const Json& items) {
  std::unordered_map<std::string, RecordPtr> out;
  // Ids go in first with a null record, and one pass over the products fills them. A product no
  // longer in the list keeps its null, so the lookup in saleOf still finds an entry and takes the
  // cost as 0.
  for (const auto& line : items)
    if (std::string id = textField(line, "productId"); !id.empty()) out.emplace(std::move(id), nullptr);
  if (out.empty()) return out;
  for (const auto& p : products)
    if (auto it = out.find(textField(*p, "id")); it != out.end()) it->second = p;
  return out;
}

// The sale that carries the invoice's stock and money, one sale line per invoice line.
Json saleOf(Store& store, const Json& invoice, const std::string& id, const Json& pay, double grandTotal) {
  const auto products = productsOf(*store.getState().list("products"), invoice["items"]);
  Json lines = Json::array();
  double cost = 0;
  for (const auto& item : invoice["items"]) {
    // Packs become base units with the line's value unchanged: 2 packs of 10 at 50 each give a
    // quantity of 20 at 5, still 100.
    const double pack = packOf(item), qty = numOr0(item, "qty") * pack;
    Json line = {{"name", item["name"]}, {"qty", qty}, {"price", numOr0(item, "rate") / pack}};
    double unitCost = 0;
    if (const std::string pid = textField(item, "productId"); !pid.empty()) {
      line["productId"] = pid;
      if (const RecordPtr& p = products.at(pid)) unitCost = numOr0(*p, "cost");
    }
    line["cost"] = unitCost;
    // The product's cost is multiplied by base units, so it has to be a cost per base unit, not
    // per pack.
    cost += unitCost * qty;
    if (item.contains("batch")) line["batch"] = item["batch"];
    lines.push_back(std::move(line));
  }
  // The amount is the invoice's grand total, while line prices leave out discounts and tax, so the
  // lines need not add up to it. unlinkSale recognises the note by its exact text, so the wording
  // must stay the same in both places.
  Json sale = {{"date", invoice["date"]},
               {"time", nowHHMM(store.clock())},
               {"customer", buyerOf(*makeRecord(invoice))},
               {"custPhone", invoice["billPhone"]},
               {"lines", std::move(lines)},
               {"amount", grandTotal},
               {"tax", invoiceTax(*makeRecord(invoice))},
               {"cost", cost},
               {"mode", pay["mode"]},
               {"note", "Invoice " + textField(invoice, "no")},
               {"invoiceId", id}};
  if (invoice.contains("billEmail")) sale["custEmail"] = invoice["billEmail"];
  if (pay.contains("godownId")) sale["godownId"] = pay["godownId"];
  // Present only for a credit bill with money received now; the payment gets its own id here.
  if (pay.contains("receivedPayment"))
    sale["payments"] = Json::array({withNewId(store.newId("pay"), pay["receivedPayment"])});
  return sale;
}

// "2026-03" as "03/2026".
std::string expiryShown(const std::string& exp) {
  // Text of another length is shown as it stands.
  return exp.size() == 7 ? exp.substr(5, 2) + "/" + exp.substr(0, 4) : exp;
}

// The first batch with that number wins. A product that is gone, one without batches and an
// unknown number all give empty text.
std::string batchExpiry(const List& products, const std::string& productId, const std::string& batchNo) {
  const RecordPtr p = findById(products, productId);
  const Value* batches = p ? field(*p, "batches") : nullptr;
  if (batches && batches->is_array())
    for (const Value& b : *batches)
      if (textField(b, "no") == batchNo) return textField(b, "exp");
  return "";
}

// Each invoice line whose sale line drew batches names them, so the bill
// shows what left the shelf.
void writeBackBatches(const List& products, const Value& sale, Json& items) {
  const Value* lines = field(sale, "lines");
  if (!lines || !lines->is_array()) return;
  // Pairs lines by position, which holds because saleOf makes one sale line per invoice line in
  // the same order. Skipping or reordering lines there would put batches on the wrong items.
  for (size_t i = 0; i < items.size() && i < lines->size(); ++i) {
    const Value* taken = field((*lines)[i], "taken");
    // A line that drew no batch keeps the batch and expiry typed on the form.
    if (!taken || !taken->is_array() || taken->size() == 0) continue;
    std::string numbers;
    for (const Value& t : *taken) numbers += (numbers.empty() ? "" : ", ") + textField(t, "no");
    // Several batches share one expiry field, so the first one drawn supplies it: B1 and B2 give
    // batch "B1, B2" with the expiry of B1.
    const std::string exp = batchExpiry(products, textField(items[i], "productId"), textField((*taken)[0], "no"));
    Json& item = items[i];
    item["batch"] = numbers;
    std::string note = "Batch " + numbers;
    if (!exp.empty()) {
      item["exp"] = exp;
      note += " · Exp " + expiryShown(exp);
    }
    const std::string desc = textField(item, "desc");
    item["desc"] = desc.empty() ? note : desc + " · " + note;
  }
}

// Stores the number to use next: after an invoice with seq 41 the counter holds 42. Without a
// letter it is a single number, otherwise one entry per letter.
void moveCounter(const State& state, FieldChanges& changes, const std::string& letter, double seq) {
  if (letter.empty()) {
    setChange(changes, "invoiceSeq", Field::of(Json(seq + 1)));
    return;
  }
  // The change replaces the whole object, so the existing counters are copied first; otherwise the
  // other letters would lose theirs.
  Json by = state.value("invoiceSeqBy").is_object() ? toJson(state.value("invoiceSeqBy")) : Json::object();
  by[letter] = seq + 1;
  setChange(changes, "invoiceSeqBy", Field::of(std::move(by)));
}

// A converted sale now belongs to the invoice.
void linkSale(Store& store, FieldChanges& changes, const std::string& saleId, const std::string& invoiceId) {
  // Starts from the pending list so that sales changes already in this set survive. An unknown id
  // gives no new list and the sales stay untouched.
  auto next = replaceById(pendingList(store, changes, "sales"), saleId, [&](const Value& s) {
    Json copy = toJson(s);
    copy["invoiceId"] = invoiceId;
    return copy;
  });
  if (next) setChange(changes, "sales", Field::of(*next));
}

// Paperwork only: the sale is a counter sale again, without the invoice's note.
void unlinkSale(Store& store, FieldChanges& changes, const std::string& saleId, const Value& invoice) {
  auto next = replaceById(pendingList(store, changes, "sales"), saleId, [&](const Value& s) {
    Json copy = toJson(s);
    copy.erase("invoiceId");
    // Only the exact note that saleOf wrote is removed; one that was edited since stays.
    if (textField(copy, "note") == "Invoice " + textField(invoice, "no")) copy.erase("note");
    return copy;
  });
  if (next) setChange(changes, "sales", Field::of(*next));
}

// Numbers are often copied in groups, so "1234 5678" is stored as "12345678".
std::string withoutSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

}  // namespace

Result<Json> addInvoice(Store& store, const Json& page, const Json& payment, std::string_view series) {
  const State& state = store.getState();
  auto checked = invoiceFromPage(page, state, store.today());
  if (!checked.ok()) return checked.failure();
  Json invoice = std::move(checked.value());
  const double grandTotal = invoiceTotals(*makeRecord(invoice), false).grandTotal;
  // Ends before an id or number is taken, so a refused bill leaves no gap in the numbering.
  if (!(grandTotal > 0)) return keyedError("in_err_total_zero");
  // A converted sale already carries the stock and the money, so the payment is ignored for it; a
  // null payment stores the invoice without making a sale.
  const bool makesSale = !payment.is_null() && !invoice.contains("saleId");
  Json pay;
  if (makesSale) {
    auto read = invoicePaymentFromPage(payment, state, textField(invoice, "date"), grandTotal, store.today());
    if (!read.ok()) return read.failure();
    pay = std::move(read.value());
  }

  const std::string letter = seriesLetter(series);
  const InvoiceNo number = nextInvoiceNo(state, letter);
  // Taken before the sale is built, because the sale names the invoice by this id.
  const std::string id = store.newId("inv");
  invoice = withNewId(id, invoice);
  invoice["no"] = number.no;

  FieldChanges changes;
  if (makesSale) {
    const std::string saleId = addSaleInto(store, changes, saleOf(store, invoice, id, pay, grandTotal));
    invoice["saleId"] = saleId;
    if (pay["mode"] == "credit") invoice["paidAmount"] = round2(numberField(pay, "received"));
    // saleOf writes no drawn batches, so the sale is read back from the pending change, where
    // addSaleInto has put it.
    const RecordPtr sale = findById(pendingList(store, changes, "sales"), saleId);
    writeBackBatches(pendingList(store, changes, "products"), *sale, invoice["items"]);
  } else if (invoice.contains("saleId")) {
    linkSale(store, changes, textField(invoice, "saleId"), id);
  }
  // Made only once the sale id, paid amount and batches are in, so the stored record matches the
  // JSON that is returned.
  const RecordPtr stored = makeRecord(invoice);
  setChange(changes, "invoices", Field::of(prepend(pendingList(store, changes, "invoices"), stored)));
  moveCounter(state, changes, letter, number.seq);
  appendAuditEntry(store, changes,
                   invoiceEntry("invoice.create", id,
                                {"in_aud_created",
                                 {{"no", number.no}, {"amount", inr(valueBeforeTax(*stored))},
                                  {"customer", buyerOf(*stored)}}}));
  store.commit(changes);
  return invoice;
}

// Commits nothing itself. On a failure the caller must drop the whole change, since it may already
// hold other steps.
Result<bool> deleteInvoiceInto(Store& store, FieldChanges& changes, std::string_view id, bool withSale) {
  const RecordPtr invoice = findById(pendingList(store, changes, "invoices"), id);
  if (!invoice) return false;
  const std::string saleId = textField(*invoice, "saleId");
  // The sale may have been deleted earlier; the invoice is then removed alone, whatever withSale
  // says.
  const bool saleThere = !saleId.empty() && findById(pendingList(store, changes, "sales"), saleId);
  if (saleThere && withSale) {
    // The sale goes first so that its refusal returns while the invoice is still in the list.
    auto gone = deleteSaleInto(store, changes, saleId);
    if (!gone.ok()) return gone.failure();
  } else if (saleThere) {
    unlinkSale(store, changes, saleId, *invoice);
  }
  if (auto rest = removeById(pendingList(store, changes, "invoices"), id))
    setChange(changes, "invoices", Field::of(*rest));
  // Reads the record found at the start, as the pending list no longer holds it.
  appendAuditEntry(store, changes,
                   invoiceEntry("invoice.delete", std::string(id),
                                {"in_aud_deleted",
                                 {{"no", textField(*invoice, "no")}, {"amount", inr(valueBeforeTax(*invoice))},
                                  {"customer", buyerOf(*invoice)}}}));
  return true;
}

Result<bool> deleteInvoice(Store& store, std::string_view id, bool withSale) {
  FieldChanges changes;
  auto done = deleteInvoiceInto(store, changes, id, withSale);
  // An unknown id comes back as false with nothing in the change, so no commit is made.
  if (done.ok() && done.value()) store.commit(changes);
  return done;
}

Result<bool> setInvoiceEDoc(Store& store, std::string_view id, const Json& values) {
  if (!values.is_object()) return keyedError("in_err_edoc_empty");
  Json pasted = Json::object();
  for (const char* key : {"ewbNo", "ewbValidTill", "irn", "ackNo", "ackDate", "signedQr"}) {
    if (!values.contains(key) || values[key].is_null()) continue;
    if (!values[key].is_string()) return keyedError("in_err_edoc_text");
    // The limit applies to the text as pasted, before its spaces are removed.
    const size_t most = std::string_view(key) == "signedQr" ? 8000 : 64;
    if (auto e = textValueRefusal(key, values[key], {most})) return Error{*e};
    if (std::string v = withoutSpaces(values[key].get<std::string>()); !v.empty()) pasted[key] = std::move(v);
  }
  // Checks the pasted values by themselves, not merged with what the invoice already holds.
  if (auto refused = gst::checkPasteBack(*makeRecord(pasted))) return keyedError(refused->key, refused->params);
  const std::string ewb = textField(pasted, "ewbNo");
  const bool irn = pasted.contains("irn");
  // An acknowledgement number, a date or a signed QR is not enough without one of the two main
  // numbers.
  if (ewb.empty() && !irn) return keyedError("in_err_edoc_empty");
  auto next = replaceById(store.getState().list("invoices"), id, [&](const Value& inv) {
    // Nulls and empty texts were skipped above, so the patch can add or overwrite members but
    // never remove one: pasting an IRN keeps an e-way bill number stored before.
    return mergePatch(toJson(inv), pasted);
  });
  if (!next) return false;
  FieldChanges changes;
  setChange(changes, "invoices", Field::of(*next));
  // With only an IRN the entry uses the wording for that case, as the e-way bill number passed
  // along is then empty.
  const char* key = ewb.empty() ? "in_aud_edoc_irn" : irn ? "in_aud_edoc_both" : "in_aud_edoc_ewb";
  appendAuditEntry(store, changes, invoiceEntry("invoice.edoc", std::string(id), {key, {{"no", ewb}}}));
  store.commit(changes);
  return true;
}

}  // namespace brisko
