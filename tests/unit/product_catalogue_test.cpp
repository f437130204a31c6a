// Asking the product databases through the real HTTP client against local
// stand-ins: the food database wins a lookup, passing server failures are
// tried once more, searches are ranked, and failures give nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <boost/asio/io_context.hpp>

#include "online/product_catalogue.hpp"
#include "platform/http/http_client.hpp"
#include "stand_in_server.hpp"

namespace brisko {
namespace {

using testing::CannedAnswer;
using testing::StandInServer;

// lookupBarcode and searchProducts run over a real HttpClient, with one StandInServer as the food
// database and another as the beauty database. A test starts its servers, puts their addresses
// into the environment, mostly through pointAt, and only then calls lookup or search, which run
// the io_context until the callback has delivered. The returned Json shows what was made of the
// answers, and request counts or recorded targets show what was asked. product builds the body for
// a found barcode and pastes its arguments in unescaped, so they must not hold quotes or
// backslashes.
std::string product(const char* code, const char* name, const char* brand = "") {
  return std::string(R"({"status":1,"product":{"code":")") + code + R"(","product_name":")" + name +
         R"(","brands":")" + brand + R"(","quantity":"500 g"}})";
}

struct Catalogue : ::testing::Test {
  boost::asio::io_context ioc;
  HttpClient web{ioc};
  // The servers are gone once a test ends, so their addresses must not stay behind for later tests
  // in the same process.
  void TearDown() override {
    ::unsetenv("BRISKO_CATALOGUE_FOOD_URL");
    ::unsetenv("BRISKO_CATALOGUE_BEAUTY_URL");
  }
  // Call this before the first lookup or search, and keep both servers alive until the last one is
  // done.
  void pointAt(const StandInServer& food, const StandInServer& beauty) {
    ::setenv("BRISKO_CATALOGUE_FOOD_URL", food.base().c_str(), 1);
    ::setenv("BRISKO_CATALOGUE_BEAUTY_URL", beauty.base().c_str(), 1);
  }
  Json lookup(const std::string& code, std::chrono::milliseconds timeout = std::chrono::seconds(7)) {
    // The marker text tells a callback that never came from a null, which means that nothing was
    // found.
    Json got = "no answer";
    lookupBarcode(&web, code, [&](Json hit) { got = std::move(hit); }, timeout);
    // A finished run() leaves the context stopped; without the restart the second call in a test
    // would get no answer.
    ioc.restart();
    ioc.run();
    return got;
  }
  Json search(const std::string& query) {
    Json got = "no answer";
    searchProducts(&web, query, 8, [&](Json hits) { got = std::move(hits); });
    ioc.restart();
    ioc.run();
    return got;
  }
};

TEST_F(Catalogue, ALookupAsksBothAndTheFoodDatabaseWins) {
  // rfind with position 0 tests for a prefix, so the rest of the field list may change. The comma
  // between the fields must arrive encoded as %2C.
  StandInServer food([](const std::string& t) -> CannedAnswer {
    if (t.rfind("/api/v2/product/8901030865278.json?fields=code%2Cproduct_name", 0) == 0)
      return {200, product("8901030865278", "Tea Gold", "Brooke")};
    return {404, R"({"status":0})"};
  });
  // This server knows the tea barcode too, under another name, so the first check fails if the
  // beauty answer is ever preferred.
  StandInServer beauty([](const std::string& t) -> CannedAnswer {
    if (t.rfind("/api/v2/product/8901030865278.json", 0) == 0) return {200, product("8901030865278", "Other")};
    if (t.rfind("/api/v2/product/8901396000000.json", 0) == 0) return {200, product("8901396000000", "Face Cream")};
    return {404, R"({"status":0})"};
  });
  pointAt(food, beauty);
  // The hyphens are dropped before asking: the server only knows 8901030865278.
  const Json tea = lookup("8901-0308-65278");
  EXPECT_EQ(tea["name"], "Tea Gold");
  EXPECT_EQ(tea["source"], "food");
  // The food database answers 404 here, so the beauty database's product is used.
  EXPECT_EQ(lookup("8901396000000")["name"], "Face Cream");
  EXPECT_EQ(lookup("8900000000000"), Json(nullptr));
  const int asked = food.requests() + beauty.requests();
  EXPECT_EQ(lookup("1234567"), Json(nullptr));  // fewer than 8 digits: nothing is asked
  EXPECT_EQ(food.requests() + beauty.requests(), asked);
}

TEST_F(Catalogue, OnlyPassingServerFailuresAreTriedASecondTime) {
  // The handler runs while the test's own thread is busy in ioc.run(), so the count is shared
  // between threads.
  std::atomic<int> calls{0};
  StandInServer food([&](const std::string& t) -> CannedAnswer {
    // The first request gets 503 and the second the product, so "Atta" can only come from a second
    // try.
    if (t.find("/89000000000011.json") != std::string::npos) return ++calls == 1 ? CannedAnswer{503, "busy"} : CannedAnswer{200, product("89000000000011", "Atta")};
    if (t.find("/89000000000022.json") != std::string::npos) return {429, "slow down"};
    if (t.find("/89000000000033.json") != std::string::npos) return {200, "<html>not json</html>"};
    return {502, "bad gateway"};
  });
  // The beauty side never finds anything, which leaves each result to the food server alone.
  StandInServer beauty([](const std::string&) -> CannedAnswer { return {404, R"({"status":0})"}; });
  pointAt(food, beauty);
  EXPECT_EQ(lookup("89000000000011")["name"], "Atta");
  EXPECT_EQ(calls, 2);
  int before = food.requests();
  EXPECT_EQ(lookup("89000000000022"), Json(nullptr));
  EXPECT_EQ(food.requests() - before, 1);  // 429 is not retried
  EXPECT_EQ(lookup("89000000000033"), Json(nullptr));
  // Read again so that whatever the unreadable answer above cost in requests is left out of the
  // next difference.
  before = food.requests();
  EXPECT_EQ(lookup("89000000000044"), Json(nullptr));
  EXPECT_EQ(food.requests() - before, 2);  // 502 twice, then nothing
}

TEST_F(Catalogue, NoConnectionOrASilentDatabaseGivesNothing) {
  ::setenv("BRISKO_CATALOGUE_FOOD_URL", "http://127.0.0.1:1", 1);
  // This server takes the request and stays silent, so only the time-out can end the wait. The
  // food address fails in the other way, with no connection at all.
  StandInServer beauty([](const std::string&) -> CannedAnswer { return {200, "", true}; });
  ::setenv("BRISKO_CATALOGUE_BEAUTY_URL", beauty.base().c_str(), 1);
  EXPECT_EQ(lookup("8901030865278", std::chrono::milliseconds(150)), Json(nullptr));
  Json hits = "no answer";
  // Called directly because search has no parameter for the time-out. A failed search gives an
  // empty list, where a failed lookup gives null.
  searchProducts(&web, "amul butter", 8, [&](Json h) { hits = std::move(h); }, std::chrono::milliseconds(150));
  ioc.restart();
  ioc.run();
  EXPECT_EQ(hits, Json::array());
}

// The query becomes two terms, the whole text and its first word. With two databases that makes
// four requests.
TEST_F(Catalogue, ASearchAsksEveryTermAndRanksTheNames) {
  std::vector<std::string> seen;
  std::mutex m;
  auto answer = [&](const char* source) {
    // source is copied because the parameter is gone by the time the server calls the handler;
    // seen and the mutex are shared by reference between both servers.
    return [&, source](const std::string& t) -> CannedAnswer {
      {
        std::lock_guard lock(m);
        // Cut before the field list, so the comparison below covers the search itself and not
        // which fields are requested.
        seen.push_back(std::string(source) + " " + t.substr(0, t.find("&fields")));
      }
      if (std::string(source) == "food" && t.find("search_terms=amul%20butter") != std::string::npos)
        return {200, R"({"products":[{"code":"1","product_name":"Fresh Amul Butter Cubes"},)"
                     R"({"code":"8902","product_name":"Amul Butter"}]})"};
      if (std::string(source) == "food")
        return {200, R"({"products":[{"code":"8902","product_name":"Amul Butter 100g"},)"
                     R"({"code":"3","product_name":"Amul Ghee"}]})"};
      return {200, R"({"products":[]})"};
    };
  };
  StandInServer food(answer("food"));
  StandInServer beauty(answer("beauty"));
  pointAt(food, beauty);
  // The outer spaces and the capitals are gone in what the servers see: "amul butter".
  const Json hits = search("  Amul Butter ");
  std::vector<std::string> names;
  for (const auto& h : hits) names.push_back(h["name"]);
  // The exact name first (with the 890 bonus), then the word match; the
  // repeated barcode keeps its first sighting and "Amul Ghee" scores nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"Amul Butter", "Fresh Amul Butter Cubes"}));
  // The requests may arrive in any order, so they are sorted before they are compared.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "beauty /cgi/search.pl?search_terms=amul%20butter&search_simple=1&action=process&json=1&page_size=15",
                      "beauty /cgi/search.pl?search_terms=amul&search_simple=1&action=process&json=1&page_size=15",
                      "food /cgi/search.pl?search_terms=amul%20butter&search_simple=1&action=process&json=1&page_size=15",
                      "food /cgi/search.pl?search_terms=amul&search_simple=1&action=process&json=1&page_size=15",
                  }));
  EXPECT_EQ(search("a"), Json::array());
}

}  // namespace
}  // namespace brisko
