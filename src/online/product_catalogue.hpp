#pragma once
// Asking the public product databases: a barcode lookup and a name search
// over every source at once. Requests get 7 s each and a second attempt only
// after a network error or a 500/502/503/504; anything else, and a malformed
// answer, simply gives nothing. What to ask and how answers read is in
// inventory/catalogue.hpp.
//
// Thread: core thread only.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "core/json.hpp"

namespace brisko {

class WebFetcher;

// Where a source is asked: BRISKO_CATALOGUE_<KEY>_URL (tests point it at a
// local stand-in), else https://<the source's host>.
std::string catalogueBase(const char* sourceKey, const char* host);

// `done` gets the winning hit, or null.
void lookupBarcode(WebFetcher* web, const std::string& code, std::function<void(Json)> done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(7));
// `done` gets the ranked hits (a list, maybe empty).
void searchProducts(WebFetcher* web, const std::string& query, size_t limit, std::function<void(Json)> done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(7));

}  // namespace brisko
