// The PIN-code lookup through the real HTTP client against a local stand-in
// for the public directory: found, unknown, broken, slow and odd answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/asio/io_context.hpp>

#include "host_process.hpp"
#include "online/pin_directory.hpp"
#include "platform/http/http_client.hpp"
#include "stand_in_server.hpp"

namespace brisko {
namespace {

using testing::CannedAnswer;
using testing::StandInServer;

// Two kinds of check on PIN lookups and a third on web addresses. placeFromDirectoryAnswer gets
// literal bodies with no network. The PinLookup tests send lookupPin through HttpClient to a
// StandInServer whose address travels in BRISKO_PIN_DIRECTORY_URL, and lookup runs the io_context
// until the callback has delivered. The server's request count then shows what was really asked
// and what was answered from memory. The last test starts the whole program as a child process
// with the same variable set.
const char* kDelhi =
    R"([{"Message":"Number of pincode(s) found:3","Status":"Success","PostOffice":[)"
    R"({"Name":"Baroda House","District":"Central Delhi","State":"Delhi"},)"
    R"({"Name":"Bengali Market","District":"New Delhi","State":"Delhi"}]}])";
// An unknown code still comes with HTTP status 200, so only the null PostOffice tells it apart
// from a found one.
const char* kUnknown = R"([{"Message":"No records found","Status":"Error","PostOffice":null}])";

// District becomes the city and State the state. Of the two offices in kDelhi the first gives
// "Central Delhi", not "New Delhi". A missing State leaves an empty text, but a District that is
// not text gives nothing at all, as does an object where the outer array should be.
TEST(PinDirectoryAnswer, TakesTheFirstPostOfficeOfTheFirstResult) {
  const struct {
    const char* body;
    const char* city;  // nullptr: nothing
    const char* state;
  } cases[] = {
      {kDelhi, "Central Delhi", "Delhi"},
      {kUnknown, nullptr, nullptr},
      {R"([{"Status":"Success","PostOffice":[]}])", nullptr, nullptr},
      {R"([{"PostOffice":[{"District":"Pune"}]}])", "Pune", ""},
      {R"([])", nullptr, nullptr},
      {R"({"PostOffice":[{"District":"Pune","State":"Maharashtra"}]})", nullptr, nullptr},
      {R"([{"PostOffice":[{"District":7,"State":null}]}])", nullptr, nullptr},
      {"<html>busy</html>", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto place = placeFromDirectoryAnswer(c.body);
    // The state is null as well in these rows, and comparing a string with a null pointer is
    // undefined, so the loop moves on here.
    if (!c.city) {
      EXPECT_FALSE(place.has_value()) << c.body;
      continue;
    }
    ASSERT_TRUE(place.has_value()) << c.body;
    EXPECT_EQ(place->city, c.city);
    EXPECT_EQ(place->state, c.state);
  }
}

// HttpClient keeps to the io_context it is given, so ioc is declared before web and is destroyed
// after it.
struct PinLookup : ::testing::Test {
  StandInServer directory{[](const std::string& target) -> CannedAnswer {
    if (target == "/pincode/110001") return {200, kDelhi};
    if (target == "/pincode/999999") return {200, kUnknown};
    if (target == "/pincode/500001") return {503, "down for maintenance"};
    if (target == "/pincode/400001") return {200, "", true};  // hangs
    return {404, "no such path"};
  }};
  boost::asio::io_context ioc;
  HttpClient web{ioc};
  // The added slash checks how the address is joined: the server matches "/pincode/110001"
  // exactly, so a doubled slash would get the 404. The program test below passes the base without
  // it.
  void SetUp() override { ::setenv("BRISKO_PIN_DIRECTORY_URL", (directory.base() + "/").c_str(), 1); }
  void TearDown() override { ::unsetenv("BRISKO_PIN_DIRECTORY_URL"); }

  // The callback writes to locals of this method by reference, so the loop has to run dry before
  // it returns. An answer given at once, without any request, works the same way.
  std::optional<PinPlace> lookup(const std::string& code, std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
    std::optional<PinPlace> got;
    int answers = 0;
    lookupPin(&web, code, [&](std::optional<PinPlace> p) { got = std::move(p), ++answers; }, timeout);
    // Once run() has run out of work the context stays stopped, and a second lookup in the same
    // test would return at once without this.
    ioc.restart();
    ioc.run();
    // Exactly one answer is due on every path, refusals and time-outs included; none or two both
    // fail here.
    EXPECT_EQ(answers, 1) << code;
    return got;
  }
};

TEST_F(PinLookup, FoundAndUnknownCodesAreRememberedForTheRun) {
  auto delhi = lookup("110001");
  ASSERT_TRUE(delhi.has_value());
  EXPECT_EQ(delhi->city, "Central Delhi");
  EXPECT_EQ(delhi->state, "Delhi");
  EXPECT_FALSE(lookup("999999").has_value());
  // Taken after the first round instead of being fixed at 2, so that only requests made by the
  // repeats can break the comparison.
  const int asked = directory.requests();
  EXPECT_EQ(lookup("110001")->city, "Central Delhi");
  EXPECT_FALSE(lookup("999999").has_value());
  EXPECT_EQ(directory.requests(), asked);
}

TEST_F(PinLookup, FailuresGiveNothingAndAreAskedAgainNextTime) {
  EXPECT_FALSE(lookup("500001").has_value());
  EXPECT_FALSE(lookup("500001").has_value());
  // One request for each lookup: the 503 was neither remembered nor tried again within a single
  // lookup.
  EXPECT_EQ(directory.requests(), 2);
  // A service that never answers is given up on at the time-out.
  EXPECT_FALSE(lookup("400001", std::chrono::milliseconds(200)).has_value());
}

// The Devanagari digits take three bytes each in UTF-8, so they are not six plain digits, and
// "11000a" has the right length but a letter in it. The callback must still come for each of
// these, with nothing in it.
TEST_F(PinLookup, OnlySixDigitsAreEverAsked) {
  for (const char* code : {"", "11000", "1100011", "11000a", "११०००१", "110 01", "../../x"}) {
    EXPECT_FALSE(lookup(code).has_value()) << code;
  }
  EXPECT_EQ(directory.requests(), 0);
}

TEST_F(PinLookup, NoServiceListeningMeansNothingFound) {
  ::setenv("BRISKO_PIN_DIRECTORY_URL", "http://127.0.0.1:1", 1);
  EXPECT_FALSE(lookup("560001").has_value());
}

// A missing port becomes 443 for https, a missing path becomes "/", also in front of a bare query,
// the fragment is dropped and the brackets around an IPv6 host are removed.
TEST(HttpClientUrls, OnlyPlainWebAddressesAreFetched) {
  const struct {
    const char* url;
    bool tls;
    const char* host;
    const char* port;
    const char* target;
  } good[] = {
      {"https://api.example.in/pincode/110001", true, "api.example.in", "443", "/pincode/110001"},
      {"http://127.0.0.1:8080", false, "127.0.0.1", "8080", "/"},
      {"http://[::1]:9/x?y=1#frag", false, "::1", "9", "/x?y=1"},
      {"https://shop.example?q=1", true, "shop.example", "443", "/?q=1"},
  };
  for (const auto& c : good) {
    auto u = parseUrl(c.url);
    ASSERT_TRUE(u.ok()) << c.url << ": " << u.error();
    EXPECT_EQ(u.value().tls, c.tls) << c.url;
    EXPECT_EQ(u.value().host, c.host) << c.url;
    EXPECT_EQ(u.value().port, c.port) << c.url;
    EXPECT_EQ(u.value().target, c.target) << c.url;
  }
  // Ports must be whole numbers from 1 to 65535, so 0, 99999 and 8a all fail. A line break inside
  // the address would otherwise end up in the request as a header line of its own.
  for (const char* bad : {"ftp://x/y", "file:///etc/passwd", "http://", "http://user:pw@host/", "http://h:0/",
                          "http://h:99999/", "http://h:8a/", "http://a b/", "http://h/\r\nX-Evil: 1", "javascript:1"}) {
    EXPECT_FALSE(parseUrl(bad).ok()) << bad;
  }
}

// The program itself answers a waiting operation from the command line.
TEST(PinLookupProgram, TheCommandLineWaitsForTheAnswer) {
  StandInServer directory([](const std::string& target) -> CannedAnswer {
    return target == "/pincode/411001" ? CannedAnswer{200, R"([{"PostOffice":[{"District":"Pune","State":"Maharashtra"}]}])"}
                                       : CannedAnswer{404, ""};
  });
  // The child shares no memory with the test, so it learns the server's address from its
  // environment. The last argument is the JSON array of the operation's arguments.
  testing::ChildProcess p({BRISKO_BINARY, "call", "lookupPin", R"(["411001"])"},
                          {{"BRISKO_PIN_DIRECTORY_URL", directory.base()}});
  EXPECT_EQ(p.readLine().value_or(""), R"({"city":"Pune","state":"Maharashtra"})");
  EXPECT_EQ(p.waitExit(), 0);
}

}  // namespace
}  // namespace brisko
