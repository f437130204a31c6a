/*
 * Turns the page's filter into one page of inventory rows with the figures, alerts and choices
 * around them. inventoryFilterFrom reduces the JSON to known values, filterInventory picks and
 * sorts the items, and inventoryView cuts out the requested page and formats it. The figures,
 * alerts and segment counts are worked out from all items, so they don't move with the search or
 * the filter. The sorted list holds pointers into the records, so it must not outlive them.
 */
#include "inventory/filter.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/item_read.hpp"
#include "inventory/quantity.hpp"
#include "inventory/stock.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// These two arrays run in parallel, and filterInventory also picks its sort key by position, from
// 0 for recent to 4 for margin. Adding or moving an entry means changing the labels, those numbers
// and the names accepted by inventoryFilterFrom together.
constexpr const char* kSorts[] = {"recent", "name", "stock", "value", "margin"};
constexpr const char* kSortLabels[] = {"Recent", "A to Z", "Lowest", "Value", "Margin"};
// Used when the page gives no limit, or one of 0 or less.
constexpr size_t kDefaultLimit = 200;
// Limits the batches listed in the alert, not its counts or its value.
constexpr size_t kExpiryAlertRows = 6;

const MemberName kName{"name"}, kSku{"sku"}, kBarcode{"barcode"}, kSupplier{"supplier"}, kCategory{"category"},
    kUpdatedDate{"updatedDate"}, kCreatedDate{"createdDate"}, kCost{"cost"}, kBatchTrack{"batchTrack"}, kId{"id"};

// Folds A to Z only. Other bytes, such as those of accented or Indian letters, pass unchanged, so
// they match only as typed.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void appendLower(std::string& out, std::string_view s) {
  for (char c : s) out.push_back(lowerChar(c));
}

// Texts that are not strings (a numeric barcode) still take part in the search.
void appendLowerField(std::string& out, const Value& item, const MemberName& key) {
  const Value* v = member(item, key);
  if (!v || v->is_null()) return;
  // A string is appended straight from the record, without building a text for it first; this runs
  // for up to five fields of each item searched.
  if (v->is_string()) appendLower(out, v->string());
  else appendLower(out, memberText(item, key));
}

size_t sortIndex(std::string_view sort) {
  for (size_t i = 0; i < std::size(kSorts); ++i)
    if (sort == kSorts[i]) return i;
  // An unknown name counts as "recent", so the index is valid for both arrays.
  return 0;
}

bool oneOf(std::string_view v, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == a; });
}

}  // namespace

// A value that is not recognised leaves the struct's default in place and gives no error.
InventoryFilter inventoryFilterFrom(const Json& filter) {
  InventoryFilter f;
  if (!filter.is_object()) return f;
  f.search = textField(filter, "search");
  if (const std::string c = textField(filter, "category"); !trimText(c).empty()) f.category = trimText(c);
  if (const std::string s = textField(filter, "status"); oneOf(s, {"all", "low", "out", "archived"})) f.status = s;
  if (const std::string s = textField(filter, "sort"); oneOf(s, {"recent", "name", "stock", "value", "margin"}))
    f.sort = s;
  // Set only when a string is given: "" means Main, while a missing godown means no godown filter
  // at all. Later code tests for presence, not for emptiness.
  if (const Json* g = field(filter, "godown"); g && g->is_string()) f.godown = g->get<std::string>();
  return f;
}

// Wraps round at the end: margin is 4, and (4 + 1) % 5 is 0, so "recent" comes next.
std::string nextSort(std::string_view sort) { return kSorts[(sortIndex(sort) + 1) % std::size(kSorts)]; }
std::string sortLabel(std::string_view sort) { return kSortLabels[sortIndex(sort)]; }

// Each item must pass every test, and the search runs last because it has to build a text. The
// result points into `items` and copies no records.
std::vector<const Value*> filterInventory(const Records& items, const InventoryFilter& filter) {
  std::string query;
  appendLower(query, trimText(filter.search));
  const bool byCategory = filter.category != "all";
  const bool archivedOnly = filter.status == "archived";
  // Has meaning only when byStatus is set; for other statuses it holds Out and is not used.
  const StockStatus wanted = filter.status == "low" ? StockStatus::Low : StockStatus::Out;
  const bool byStatus = filter.status == "low" || filter.status == "out";

  std::vector<const Value*> out;
  out.reserve(items.size());
  std::string hay;
  for (size_t i = 0; i < items.size(); ++i) {
    prefetchAhead(items, i);
    const Value& item = *items[i];
    if (!isProduct(item)) continue;
    // Archived items appear under "archived" alone, so "all", "low" and "out" leave them out.
    if (isArchived(item) != archivedOnly) continue;
    if (byStatus && stockStatus(item) != wanted) continue;
    // Spaces at the ends are ignored on both sides but case is not: "Snacks" and "snacks" are
    // different categories.
    if (byCategory && trimText(textOf(member(item, kCategory))) != filter.category) continue;
    // Only a quantity of exactly 0 is dropped, so an item that has gone below zero in the godown
    // stays in the list.
    if (filter.godown && stockIn(item, *filter.godown) == 0) continue;
    if (!query.empty()) {
      // Cleared and not created anew, so its memory is reused from item to item.
      hay.clear();
      appendLowerField(hay, item, kName);
      // The space keeps a match from running across two fields: name "tea" with SKU "m1" is not
      // found by "team1".
      hay.push_back(' ');
      appendLowerField(hay, item, kSku);
      hay.push_back(' ');
      appendLowerField(hay, item, kBarcode);
      hay.push_back(' ');
      appendLowerField(hay, item, kSupplier);
      hay.push_back(' ');
      appendLowerField(hay, item, kCategory);
      if (hay.find(query) == std::string::npos) continue;
    }
    out.push_back(&item);
  }

  // Sort keys are read once per item, not once per comparison: a record's
  // field lookup walks its keys.
  const size_t kind = sortIndex(filter.sort);
  // Recent and A to Z sort by text, the other three by a number.
  if (kind <= 1) {
    // The views point into the records, which `items` holds for the whole call.
    std::vector<std::pair<std::string_view, const Value*>> keyed;
    keyed.reserve(out.size());
    for (const Value* i : out) {
      std::string_view key = textOf(member(*i, kind == 0 ? kUpdatedDate : kName));
      // An item that was never updated sorts by its creation date. With neither date the key is
      // empty and comes last, as the order is descending. Equal dates keep their list order.
      if (kind == 0 && key.empty()) key = textOf(member(*i, kCreatedDate));
      keyed.emplace_back(key, i);
    }
    if (kind == 0)  // recent: updatedDate, else createdDate, newest first
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (kind == 1) {  // A to Z, ignoring case: each name folded once
      // Lowercase names need strings of their own, since the views above can only show the text as
      // it is stored.
      std::vector<std::pair<std::string, const Value*>> folded;
      folded.reserve(keyed.size());
      for (const auto& [name, item] : keyed) {
        std::string f;
        appendLower(f, name);
        folded.emplace_back(std::move(f), item);
      }
      std::stable_sort(folded.begin(), folded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t n = 0; n < folded.size(); ++n) out[n] = folded[n].second;
      return out;
    }
    for (size_t n = 0; n < keyed.size(); ++n) out[n] = keyed[n].second;
  } else {
    std::vector<std::pair<double, const Value*>> keyed;
    keyed.reserve(out.size());
    for (const Value* i : out) {
      // The sort below is ascending, so value and margin are negated to put the largest first: 500
      // and 200 become -500 and -200. Stock is left as it is, which puts the lowest first.
      double k = 0;
      if (kind == 2) k = stockOf(*i);
      else if (kind == 3) k = -(stockOf(*i) * numOr0(*i, kCost));
      else k = -marginOf(*i).pct;
      keyed.emplace_back(k, i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t n = 0; n < keyed.size(); ++n) out[n] = keyed[n].second;
  }
  return out;
}

Json inventoryView(const State& state, const Json& filterArg, std::string_view today) {
  const InventoryFilter filter = inventoryFilterFrom(filterArg);
  const Records& items = *state.list("products");
  const Records& godowns = *state.list("godowns");
  const std::vector<const Value*> listed = filterInventory(items, filter);

  // Converted only when above 0, because turning a negative double into an unsigned size is
  // undefined. Offset 400 with limit 200 shows positions 400 to 599, and an offset past the end
  // gives no rows while the total stays right.
  size_t offset = 0, limit = kDefaultLimit;
  if (filterArg.is_object()) {
    const double o = numOr0(filterArg, "offset"), l = numOr0(filterArg, "limit");
    if (o > 0) offset = static_cast<size_t>(o);
    if (l > 0) limit = static_cast<size_t>(l);
  }
  const std::string chipName = filter.godown ? godownName(godowns, *filter.godown) : "";
  Json rows = Json::array();
  for (size_t i = offset; i < listed.size() && i < offset + limit; ++i) {
    const Value& item = *listed[i];
    const StockStatus status = stockStatus(item);
    const double stock = stockOf(item);
    const double cost = numOr0(item, "cost");
    Json row = {{"id", textField(item, "id")},
                {"name", textField(item, "name")},
                {"sku", textField(item, "sku")},
                {"barcode", textField(item, "barcode")},
                {"category", textField(item, "category")},
                {"unit", unitShort(item)},
                {"stock", stock},
                {"stockText", fmtQty(stock, item)},
                {"packsText", fmtPacks(stock, item)},
                {"status", stockStatusKey(status)},
                {"statusLabel", stockStatusLabel(status)},
                {"price", numOr0(item, "price")},
                {"priceText", inr(numOr0(item, "price"))},
                {"cost", cost},
                {"value", round2(stock * cost)},
                {"valueText", inr(stock * cost)},
                {"marginPct", marginPctShown(item)},
                {"archived", isArchived(item)},
                {"batchTrack", truthy(member(item, kBatchTrack))},
                {"image", textField(item, "image")}};
    // The godown fields exist only while a godown is chosen. Main has a sentence of its own,
    // without a godown name.
    if (filter.godown) {
      const double here = stockIn(item, *filter.godown);
      row["godownQty"] = here;
      const Said said = filter.godown->empty()
                            ? Said{"iv_in_main", {{"here", fmtQty(here, item)}, {"total", fmtQty(stock, item)}}}
                            : Said{"iv_in_godown", {{"here", fmtQty(here, item)}, {"godown", chipName}, {"total", fmtQty(stock, item)}}};
      row["godownText"] = said.english();
      row["godownSaid"] = said.json();
    }
    rows.push_back(std::move(row));
  }

  // Taken from all items and not from `listed`, so the totals stay the same while the user
  // searches.
  const InventoryValue value = inventoryValue(items);
  size_t archived = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    prefetchAhead(items, i);
    if (isProduct(*items[i]) && isArchived(*items[i])) ++archived;
  }

  const Json expiring = expiringBatches(items, today, 30);
  // Each batch is counted as either expired or soon, and its value is added whichever it is. With
  // 8 batches, 2 of them expired, the counts are 2 and 6 and the first 6 batches are listed.
  size_t expired = 0, soon = 0;
  double expiryValue = 0;
  Json shown = Json::array();
  for (const auto& b : expiring) {
    (b["expired"].get<bool>() ? expired : soon)++;
    expiryValue += b["value"].get<double>();
    if (shown.size() < kExpiryAlertRows) shown.push_back(b);
  }

  Json figures = inventoryValueJson(value);
  figures["atCostText"] = inr(value.atCost);
  figures["atRetailText"] = inr(value.atRetail);
  figures["blockedCostText"] = inr(value.blockedCost);

  Json categories = Json::array();
  for (auto& c : categoriesOf(items)) categories.push_back(std::move(c));

  // Sends back the filter as it was understood, so an unknown sort returns as the one really used.
  // Godown is null when none is chosen, to differ from "" for Main.
  Json echo = {{"search", filter.search}, {"category", filter.category}, {"status", filter.status},
               {"sort", filter.sort},     {"godown", filter.godown ? Json(*filter.godown) : Json(nullptr)}};
  // The total counts every match before paging, so the page can tell whether more rows follow.
  return {{"rows", std::move(rows)},
          {"total", listed.size()},
          {"offset", offset},
          {"limit", limit},
          {"tracked", value.items},
          {"figures", std::move(figures)},
          {"alerts",
           {{"out", value.out},
            {"low", value.low},
            {"blockedCost", value.blockedCost},
            {"blockedCostText", inr(value.blockedCost)},
            {"expired", expired},
            {"expiring", soon},
            {"expiryValue", round2(expiryValue)},
            {"expiryValueText", inr(expiryValue)},
            {"batches", std::move(shown)}}},
          {"segments", {{"all", value.items}, {"low", value.low}, {"out", value.out}, {"archived", archived}}},
          {"categories", std::move(categories)},
          {"godowns", godownList(godowns)},
          {"filter", std::move(echo)},
          {"sortLabel", sortLabel(filter.sort)},
          {"sortNext", nextSort(filter.sort)}};
}

Json inventorySelection(const State& state, const Json& ids) {
  // A set, so an id sent twice counts once. Entries that are not strings are ignored.
  std::set<std::string> wanted;
  if (ids.is_array())
    for (const auto& v : ids)
      if (v.is_string()) wanted.insert(v.get<std::string>());
  size_t count = 0;
  bool allArchived = true;
  for (const auto& r : *state.list("products")) {
    // Ids without a record are not counted: of 3 ids with one gone, the count is 2. The kind of
    // record is not tested here.
    if (!wanted.count(memberText(*r, kId))) continue;
    ++count;
    allArchived = allArchived && isArchived(*r);
  }
  // With nothing found allArchived would still be true from its start value, so the count is
  // tested as well.
  return {{"count", count}, {"allArchived", count > 0 && allArchived}};
}

}  // namespace brisko
