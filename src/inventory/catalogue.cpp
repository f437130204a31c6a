/*
 * Builds requests for two public product databases, turns their answers into hits of one common
 * form, and fills item fields from a chosen hit. A barcode goes through lookupRequests,
 * parseLookupAnswer and pickLookupHit; a name goes through searchRequests, parseSearchAnswer and
 * rankSearchHits, and both routes form their hits in catalogueHit. fieldsFromCatalogue then joins
 * one hit with a guessed unit and a price worked out from the items already held. The fixed source
 * list is the one thing kept between calls, and callers must gather answers in its order for the
 * first source to win.
 */
#include "inventory/catalogue.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "core/money.hpp"
#include "core/records.hpp"
#include "inventory/quantity.hpp"

namespace brisko {

namespace {

// The count is taken after separators are dropped, so "1234-567" has seven digits and is not
// looked up.
constexpr size_t kMinDigits = 8;
// Counted in bytes of the trimmed text. searchRequests and rankSearchHits share it, so a query too
// short to send is also too short to rank.
constexpr size_t kMinQuery = 2;

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower on a negative char is undefined, and bytes above 127 are negative
  // where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string httpsOrEmpty(const Json& product, const char* key) {
  const std::string v = trimText(textField(product, key));
  return v.rfind("https://", 0) == 0 ? v : "";
}

// Runs of letters in the text, lower-cased ("1.5kg pack" gives kg, pack).
std::vector<std::string> letterWords(std::string_view text) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      cur.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    } else if (!cur.empty()) {
      // The move leaves cur in an unspecified state, so the clear that follows is what makes the
      // next word start empty.
      words.push_back(std::move(cur));
      cur.clear();
    }
  }
  // A word that runs to the end of the text meets no separator, so it is stored here.
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

// Accepts the plain plurals too: for "box" both "boxs" and "boxes" match. The word must already be
// lower-case, as letterWords gives it.
bool wordIs(const std::string& word, std::string_view base) {
  return word == base || word == std::string(base) + "s" || word == std::string(base) + "es";
}

// The query must be lower-cased and not empty, since an empty one would be a prefix of every name.
// For "tea": "Tea" gets 100, "Tea bags" 80, "Green tea" 60, "Steam" 40, and a match in the brand
// alone 20.
int score(const std::string& query, const Json& hit) {
  const std::string name = lower(textField(hit, "name"));
  int s = 0;
  if (name == query) {
    s = 100;
  } else if (name.rfind(query, 0) == 0) {
    s = 80;
  } else {
    // Looks at each occurrence until one starts a word, because the first may sit inside another:
    // in "steam tea" the match at 1 follows a letter, the one at 6 follows a space and gives 60.
    for (size_t at = name.find(query); at != std::string::npos; at = name.find(query, at + 1))
      if (at == 0 || !isAlnum(name[at - 1])) {
        s = 60;
        break;
      }
    if (s == 0 && name.find(query) != std::string::npos) s = 40;
    if (s == 0 && lower(textField(hit, "brand")).find(query) != std::string::npos) s = 20;
  }
  // The bonus can lift a hit over the next tier: a word match of 60 becomes 90 and passes a plain
  // prefix match at 80. A score of 0 stays 0, so the barcode alone never makes a hit relevant.
  if (s > 0 && textField(hit, "barcode").rfind("890", 0) == 0) s += 30;  // made in India
  return s;
}

// Needs at least one value, as an empty list would be indexed out of range; suggestPrice asks for
// two first. The list is taken by value, so sorting leaves the caller's order alone.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

const std::vector<CatalogueSource>& catalogueSources() {
  // Built once on first use, so the returned reference stays valid. The keys must match
  // CatalogueSourceKey in the contract, which admits just these two.
  static const std::vector<CatalogueSource> sources = {
      {"food", "Food", "world.openfoodfacts.org"},
      {"beauty", "Beauty", "world.openbeautyfacts.org"},
  };
  return sources;
}

std::string lookupDigits(std::string_view code) {
  std::string digits;
  for (char c : code)
    if (c >= '0' && c <= '9') digits.push_back(c);
  // Kept as text so leading zeros survive: "0012-3456" gives "00123456".
  return digits.size() < kMinDigits ? "" : digits;
}

Json lookupRequests(std::string_view code) {
  Json out = Json::array();
  const std::string digits = lookupDigits(code);
  if (digits.empty()) return out;
  // One request per source, in source order. The code holds digits only by now, so it goes into
  // the path without escaping.
  for (const auto& s : catalogueSources())
    out.push_back({{"source", s.key},
                   {"host", s.host},
                   {"path", "/api/v2/product/" + digits + ".json"},
                   {"query", {{"fields", kCatalogueFields}}}});
  return out;
}

Json searchRequests(std::string_view query) {
  Json out = Json::array();
  const std::string q = lower(trimText(query));
  if (q.size() < kMinQuery) return out;
  std::vector<std::string> terms = {q};
  // The first word is a wider second search: "green tea" asks for "green tea" and "green", which
  // makes four requests over two sources, both food ones first. A one-word query makes two.
  if (const size_t space = q.find(' '); space != std::string::npos) terms.push_back(q.substr(0, space));
  for (const auto& s : catalogueSources())
    for (const auto& term : terms)
      out.push_back({{"source", s.key},
                     {"host", s.host},
                     {"path", "/cgi/search.pl"},
                     {"query",
                      {{"search_terms", term},
                       {"search_simple", "1"},
                       {"action", "process"},
                       {"json", "1"},
                       {"page_size", "15"},
                       {"fields", kCatalogueFields}}}});
  return out;
}

std::optional<Json> catalogueHit(const Json& product, const CatalogueSource& source) {
  const std::string code = trimText(textField(product, "code"));
  const std::string name = trimText(textField(product, "product_name"));
  if (code.empty() || name.empty()) return std::nullopt;
  std::string brand = textField(product, "brands");
  // Several brands come separated by commas and the first is kept. Without a comma find gives
  // npos, and substr then takes the whole text.
  brand = trimText(brand.substr(0, brand.find(',')));
  std::string image = httpsOrEmpty(product, "image_front_url");
  // The general picture is a fallback, used when the front picture is missing or not https.
  if (image.empty()) image = httpsOrEmpty(product, "image_url");
  return Json{{"barcode", code},
              {"name", name},
              {"brand", brand},
              {"quantity", trimText(textField(product, "quantity"))},
              {"image", image.empty() ? Json(nullptr) : Json(image)},
              {"source", source.key},
              {"sourceLabel", source.label}};
}

std::optional<Json> parseLookupAnswer(const Json& answer, const CatalogueSource& source) {
  const Json* status = field(answer, "status");
  const Json* product = field(answer, "product");
  // The pointer tests come before each dereference, so an answer lacking either member ends as
  // nullopt.
  if (!status || jsNumber(*status) != 1 || !product || !product->is_object()) return std::nullopt;
  return catalogueHit(*product, source);
}

Json parseSearchAnswer(const Json& answer, const CatalogueSource& source) {
  Json out = Json::array();
  // A missing or non-array products member gives an empty array, and products that catalogueHit
  // refuses are skipped one by one.
  if (const Json* products = field(answer, "products"); products && products->is_array())
    for (const auto& p : *products)
      if (auto hit = catalogueHit(p, source)) out.push_back(std::move(*hit));
  return out;
}

// The first object wins, so the array must be in source order; nulls for sources without a hit are
// passed over.
Json pickLookupHit(const Json& hitsBySource) {
  if (hitsBySource.is_array())
    for (const auto& h : hitsBySource)
      if (h.is_object()) return h;
  return nullptr;
}

Json rankSearchHits(std::string_view query, const Json& hits, size_t limit) {
  const std::string q = lower(trimText(query));
  std::vector<std::pair<int, Json>> scored;
  std::set<std::string> seen;
  if (q.size() >= kMinQuery && hits.is_array())
    for (const auto& h : hits) {
      // The barcode is marked as seen before scoring, so a first hit that scores 0 still shuts out
      // later ones with the same barcode.
      if (!seen.insert(textField(h, "barcode")).second) continue;
      const int s = score(q, h);
      if (s > 0) scored.emplace_back(s, h);
    }
  // The sort must be stable: equal scores keep their incoming order, which puts earlier sources
  // and the full query ahead.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  Json out = Json::array();
  for (auto& [s, h] : scored) {
    if (out.size() >= limit) break;
    out.push_back(std::move(h));
  }
  return out;
}

// Tests run from weight to volume to pieces, and the first match decides. So "500 ml bottle" gives
// litres and not pieces, though both words are present.
std::optional<Json> guessUnit(std::string_view text) {
  const std::vector<std::string> words = letterWords(text);
  auto any = [&](std::initializer_list<const char*> bases) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
      return std::any_of(bases.begin(), bases.end(), [&](const char* b) { return wordIs(w, b); });
    });
  };
  // Grams are kept as kilograms with three decimals, so 250 g can be written as 0.250.
  if (any({"kg", "kilogram", "g", "gram"})) return Json{{"unit", "kg"}, {"unitPrecision", 3}};
  if (any({"l", "litre", "liter"})) return Json{{"unit", "l"}, {"unitPrecision", 2}};
  // Millilitres need the third decimal that plain litres do not get: 125 ml is 0.125 l.
  if (any({"ml"}) || std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.rfind("millilit", 0) == 0; }))
    return Json{{"unit", "l"}, {"unitPrecision", 3}};
  if (any({"pc", "pcs", "pack", "packet", "btl", "bottle", "can", "jar", "box", "strip", "dozen", "unit"}))
    return Json{{"unit", "pcs"}, {"unitPrecision", 0}};
  return std::nullopt;
}

// Takes the median cost and the median margin separately, then finds the price that gives this
// margin on this cost. Costs 40 and 60 with prices 50 and 100 have margins 0.2 and 0.4; the
// medians 50 and 0.3 give 50 / 0.7 = 71.43, suggested as 71.
std::optional<double> suggestPrice(const Records& items, std::string_view exceptBarcode) {
  std::vector<double> costs, ratios;
  for (const auto& r : items) {
    if (!exceptBarcode.empty() && trimText(textField(*r, "barcode")) == exceptBarcode) continue;
    const double cost = numOr0(*r, "cost"), price = numOr0(*r, "price");
    // Items without a cost, or sold at or below it, would distort the margin. The negated form
    // also drops NaN.
    if (!(cost > 0) || !(price > cost)) continue;
    costs.push_back(cost);
    ratios.push_back((price - cost) / price);
  }
  if (costs.size() < 2) return std::nullopt;
  const double cost = median(costs), ratio = median(ratios);
  // A margin of 2% or less is too thin to suggest from, and one of 1 would divide by zero below.
  if (!(ratio > 0.02) || ratio >= 1) return std::nullopt;
  const double price = cost / (1 - ratio);
  if (!std::isfinite(price) || price <= 0) return std::nullopt;
  if (price <= 100) return jsRound(price);
  // Steps grow with the price: 347 becomes 345 here, and 1234 becomes 1230 on the last line.
  if (price <= 1000) return jsRound(price / 5) * 5;
  return jsRound(price / 10) * 10;
}

// No barcode is passed to suggestPrice, so all the items given count towards the price. Category
// and unit are left out when unknown, while image and price are then null, as the CatalogueFields
// shape expects.
Json fieldsFromCatalogue(const Json& hit, const Records& items) {
  Json out = {{"name", textField(hit, "name")}, {"barcode", textField(hit, "barcode")}};
  if (const std::string brand = textField(hit, "brand"); !brand.empty()) out["category"] = brand;
  // The hit comes back from the page: only a picture address it could have got from a database is kept.
  const std::string image = httpsOrEmpty(hit, "image");
  out["image"] = image.empty() ? Json(nullptr) : Json(image);
  if (auto unit = guessUnit(textField(hit, "quantity"))) {
    out["unit"] = (*unit)["unit"];
    out["unitPrecision"] = (*unit)["unitPrecision"];
  }
  const auto price = suggestPrice(items);
  out["price"] = price ? Json(*price) : Json(nullptr);
  return out;
}

}  // namespace brisko
