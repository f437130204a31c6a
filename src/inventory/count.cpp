/*
 * Takes a tally, applies one counting step to it and returns a new tally with rows that set each
 * count against the book stock. Nothing is kept between calls, so the caller must pass back the
 * tally it last received. The tally is cleaned first, then changed by the step, and only then are
 * the rows built from all of it. An error returns no tally, which leaves the caller's own as it
 * was.
 */
#include "inventory/count.hpp"

#include <cmath>

#include "core/records.hpp"
#include "inventory/item_read.hpp"
#include "inventory/quantity.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

std::string folded(std::string_view s) {
  std::string out = trimText(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const MemberName kBarcode{"barcode"}, kSku{"sku"};

// The product whose barcode, else SKU, matches the code.
const Value* matchCode(const Records& items, const std::string& code) {
  // An empty code must stop here, or it would equal the empty barcode of the first product that
  // has none.
  const std::string want = folded(code);
  if (want.empty()) return nullptr;
  // Barcodes of the whole list are tried before any SKU, so a barcode match late in the list beats
  // an SKU match on an earlier item.
  for (const MemberName* key : {&kBarcode, &kSku})
    for (const auto& r : items)
      if (isProduct(*r) && folded(memberText(*r, *key)) == want) return r.get();
  return nullptr;
}

// Rebuilds the tally from scratch, keeping only finite counts of 0 or more. Both parts exist in
// the result whatever comes in, which the code below relies on; null gives an empty tally.
Json cleanTally(const Json& tally) {
  Json out = {{"items", Json::object()}, {"unknown", Json::object()}};
  if (!tally.is_object()) return out;
  for (const char* part : {"items", "unknown"})
    if (const Json* v = field(tally, part); v && v->is_object())
      for (const auto& [k, n] : v->items()) {
        const double q = jsNumber(n);
        if (std::isfinite(q) && q >= 0) out[part][k] = q;
      }
  return out;
}

}  // namespace

Result<Json> stockCount(const State& state, const Json& tallyArg, const Json& step) {
  const Records& items = *state.list("products");
  Json tally = cleanTally(tallyArg);
  Json matched = nullptr;
  if (step.is_object()) {
    // The first key present wins: reset, scan, forget, then id.
    if (truthy(field(step, "reset"))) {
      tally = cleanTally(nullptr);
    } else if (const Json* scan = field(step, "scan")) {
      const std::string code = trimText(scan->is_string() ? scan->get<std::string>() : textField(step, "scan"));
      if (code.empty()) return keyedError("bc_err_code");
      if (const Value* item = matchCode(items, code)) {
        const std::string id = textField(*item, "id");
        tally["items"][id] = numOr0(tally["items"], id) + 1;
        matched = id;
      } else {
        // Keyed by the trimmed code with its case kept, so "ab1" and "AB1" are separate unknowns.
        tally["unknown"][code] = numOr0(tally["unknown"], code) + 1;
      }
    } else if (const Json* forget = field(step, "forget")) {
      tally["unknown"].erase(forget->is_string() ? forget->get<std::string>() : textField(step, "forget"));
    } else {
      const std::string id = textField(step, "id");
      const RecordPtr item = findById(state.list("products"), id);
      if (!item) return keyedError("ed_gone");
      const int p = precisionOf(*item);
      // A step with an id alone writes the present count back, so an uncounted item enters the
      // tally at 0.
      double counted = numOr0(tally["items"], id);
      if (const Json* set = field(step, "set")) {
        const double v = jsNumber(*set);
        if (!std::isfinite(v) || v < 0) return keyedError("bc_err_set");
        counted = v;
      } else if (field(step, "step")) {
        counted = std::max(0.0, counted + numOr0(step, "step"));
      }
      tally["items"][id] = roundQty(counted, p);
    }
  }

  Json rows = Json::array();
  Json counts = Json::object();
  size_t changes = 0;
  for (const auto& [id, n] : tally["items"].items()) {
    const RecordPtr item = findById(state.list("products"), id);
    // A deleted item gets no row and no count, but its entry stays in the tally.
    if (!item) continue;
    const int p = precisionOf(*item);
    const double counted = roundQty(n.get<double>(), p);
    const double book = stockOf(*item);
    // Rounded again because subtracting doubles leaves residue that would mark an equal count as
    // changed. Counted 12 against a book of 15 gives -3.
    const double diff = roundQty(counted - book, p);
    if (diff != 0) ++changes;
    counts[id] = counted;
    rows.push_back({{"id", id},
                    {"name", textField(*item, "name")},
                    {"counted", counted},
                    {"countedText", fmtQty(counted, *item)},
                    {"book", book},
                    {"bookText", fmtQty(book, *item)},
                    {"diff", diff},
                    {"diffText", (diff > 0 ? "+" : "") + fmtQty(diff, *item)},
                    {"changed", diff != 0}});
  }
  Json unknown = Json::array();
  for (const auto& [code, n] : tally["unknown"].items()) unknown.push_back({{"code", code}, {"count", n}});
  return Json{{"tally", tally},   {"matched", matched}, {"rows", rows},
              {"unknown", unknown}, {"changes", changes}, {"counts", counts}};
}

// Adds to what the item already has: 3 of the code and 2 of the item make 5. A code not in the
// tally adds no entry.
Json moveUnknownToItem(const Json& tallyArg, const std::string& code, const std::string& itemId) {
  Json tally = cleanTally(tallyArg);
  const double n = numOr0(tally["unknown"], code);
  tally["unknown"].erase(code);
  if (n > 0) tally["items"][itemId] = numOr0(tally["items"], itemId) + n;
  return tally;
}

}  // namespace brisko
