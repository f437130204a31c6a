#pragma once
// The public product databases (a food and a beauty database sharing one
// read API): what to ask them and how their answers become item fields.
// Only the pure part lives here; the requests themselves are made by the
// HTTP client, which hands the answers back to these functions.
//
// Every function here is pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace brisko {

struct CatalogueSource {
  const char* key;    // food, beauty
  const char* label;  // Food, Beauty
  const char* host;
};
// In the order their answers win: food before beauty.
const std::vector<CatalogueSource>& catalogueSources();
// The fields asked for.
inline constexpr const char* kCatalogueFields =
    "code,product_name,brands,quantity,categories_tags,image_front_url,image_url";

// The digits of a scanned code; "" when fewer than 8 (no lookup then).
std::string lookupDigits(std::string_view code);
// The requests of a barcode lookup or a name search: [{source, host, path,
// query: {key: value}}]; empty when there is nothing to ask.
Json lookupRequests(std::string_view code);
Json searchRequests(std::string_view query);

// One product of an answer as a result {barcode, name, brand, quantity,
// image (an https address or null), source, sourceLabel}; nullopt without a
// code and a name.
std::optional<Json> catalogueHit(const Json& product, const CatalogueSource& source);
// A lookup answer: a hit when its status is 1 and it has a product.
std::optional<Json> parseLookupAnswer(const Json& answer, const CatalogueSource& source);
// The hits of a search answer ({products: [...]}).
Json parseSearchAnswer(const Json& answer, const CatalogueSource& source);
// Answers of a lookup, one per source (null for none): the food hit wins.
Json pickLookupHit(const Json& hitsBySource);
// Search hits in source-then-term order, de-duplicated by barcode (first seen
// wins), scored on the name against the query, score 0 dropped, best first,
// at most `limit`.
Json rankSearchHits(std::string_view query, const Json& hits, size_t limit = 8);

// A unit guessed from a quantity text: {unit, unitPrecision}, or nullopt.
std::optional<Json> guessUnit(std::string_view text);
// A selling price suggested from the other items' costs and margins, or
// nullopt when there is too little to go on. Items whose trimmed barcode is
// `exceptBarcode` (when not empty) are left out.
std::optional<double> suggestPrice(const Records& items, std::string_view exceptBarcode = {});

// The item form fields a picked result fills: {name, barcode, category
// (the brand, when there is one), image (an https address or null), unit,
// unitPrecision (when guessed), price (suggested, or null)}.
Json fieldsFromCatalogue(const Json& hit, const Records& items);

}  // namespace brisko
