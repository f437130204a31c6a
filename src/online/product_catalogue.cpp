/*
 * Sends one GET per request that the inventory catalogue builds for a barcode or name query, then
 * turns the JSON answers into one result. Both public lookups go through askAll, which keeps each
 * answer at the index of its request, so the answer can be paired with its source again when it is
 * parsed. A failed request becomes a null answer and does not stop the others.
 */
#include "online/product_catalogue.hpp"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/records.hpp"
#include "core/web_fetch.hpp"
#include "inventory/catalogue.hpp"

namespace brisko {

// A key of "abc" reads BRISKO_CATALOGUE_ABC_URL. A variable that is set but empty counts as unset,
// and trailing slashes are removed because a path is appended.
std::string catalogueBase(const char* sourceKey, const char* host) {
  std::string name = "BRISKO_CATALOGUE_";
  for (const char* k = sourceKey; *k; ++k) name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*k))));
  name += "_URL";
  const char* set = std::getenv(name.c_str());
  std::string base = set && *set ? set : std::string("https://") + host;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

namespace {

// The result points into the list of catalogueSources(), so that list must outlive its use. An
// unknown key gives null, which callers must check.
const CatalogueSource* sourceOf(const Json& request) {
  const std::string key = textField(request, "source");
  for (const auto& s : catalogueSources())
    if (key == s.key) return &s;
  return nullptr;
}

std::string urlOf(const Json& request, const CatalogueSource& source) {
  std::string url = catalogueBase(source.key, source.host) + textField(request, "path");
  // The first parameter follows '?', later ones '&': a=1 and b=2 give "?a=1&b=2". Values must be
  // JSON strings.
  char sep = '?';
  for (auto it = request["query"].begin(); it != request["query"].end(); ++it) {
    url += sep + encodeURIComponent(it.key()) + "=" + encodeURIComponent(it.value().get<std::string>());
    sep = '&';
  }
  return url;
}

// A 404 is a definite answer and is not asked again.
bool worthRetrying(const Result<WebResponse>& r) {
  if (!r.ok()) return true;
  const int s = r.value().status;
  return s == 500 || s == 502 || s == 503 || s == 504;
}

// GET with one more attempt after a network error or a passing server
// failure; gives the parsed JSON body of a 200 answer, else null.
void fetchJson(WebFetcher* web, const std::string& url, std::chrono::milliseconds timeout, int attemptsLeft,
               std::function<void(Json)> done) {
  web->get(url, timeout, [web, url, timeout, attemptsLeft, done = std::move(done)](Result<WebResponse> r) mutable {
    // With two attempts left, a 503 starts a second GET with one left; a second 503 falls through
    // to null.
    if (worthRetrying(r) && attemptsLeft > 1) return fetchJson(web, url, timeout, attemptsLeft - 1, std::move(done));
    if (!r.ok() || r.value().status != 200) return done(Json(nullptr));
    auto parsed = parseJson(r.value().body);
    done(parsed.ok() ? std::move(parsed).value() : Json(nullptr));
  });
}

// Sends every request at once and calls `finish` with the answers in request
// order when the last one is in.
void askAll(WebFetcher* web, const Json& requests, std::chrono::milliseconds timeout,
            std::function<void(std::vector<Json>)> finish) {
  struct Gather {
    std::vector<Json> answers;
    size_t waiting = 0;
    std::function<void(std::vector<Json>)> finish;
  };
  // Shared by the callbacks, so it lives until the last answer lands.
  auto g = std::make_shared<Gather>();
  g->answers.assign(requests.size(), Json(nullptr));
  // The full count is set before any request starts, so an early answer cannot bring it to zero
  // too soon.
  g->waiting = requests.size();
  g->finish = std::move(finish);
  if (requests.empty() || !web) return g->finish(std::move(g->answers));
  for (size_t i = 0; i < requests.size(); ++i) {
    const CatalogueSource* source = sourceOf(requests[i]);
    auto landed = [g, i](Json answer) {
      g->answers[i] = std::move(answer);
      if (--g->waiting == 0) g->finish(std::move(g->answers));
    };
    // An unknown source must still be counted as landed, or finish would never run.
    if (!source) {
      landed(Json(nullptr));
      continue;
    }
    fetchJson(web, urlOf(requests[i], *source), timeout, 2, std::move(landed));
  }
}

}  // namespace

void lookupBarcode(WebFetcher* web, const std::string& code, std::function<void(Json)> done,
                   std::chrono::milliseconds timeout) {
  const Json requests = lookupRequests(code);
  askAll(web, requests, timeout, [requests, done = std::move(done)](std::vector<Json> answers) {
    // One answer per source, in source order, so the food database wins.
    Json hits = Json::array();
    for (size_t i = 0; i < answers.size(); ++i) {
      const CatalogueSource* source = sourceOf(requests[i]);
      auto hit = source ? parseLookupAnswer(answers[i], *source) : std::nullopt;
      // A miss stays as null, so a hit's position still tells its source.
      hits.push_back(hit ? *hit : Json(nullptr));
    }
    done(pickLookupHit(hits));
  });
}

void searchProducts(WebFetcher* web, const std::string& query, size_t limit, std::function<void(Json)> done,
                    std::chrono::milliseconds timeout) {
  const Json requests = searchRequests(query);
  askAll(web, requests, timeout, [requests, query, limit, done = std::move(done)](std::vector<Json> answers) {
    Json hits = Json::array();
    for (size_t i = 0; i < answers.size(); ++i) {
      const CatalogueSource* source = sourceOf(requests[i]);
      if (!source) continue;
      // Hits from all sources go into one flat list, since ranking here works on hits and not on
      // sources.
      for (auto& hit : parseSearchAnswer(answers[i], *source)) hits.push_back(std::move(hit));
    }
    done(rankSearchHits(query, hits, limit));
  });
}

}  // namespace brisko
