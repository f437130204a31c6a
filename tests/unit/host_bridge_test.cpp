// The bridge's rules that do not need a server: the session key, the Host
// check, the call body and the answer texts.
#include <gtest/gtest.h>

#include <set>

#include "bridge/api.hpp"

namespace brisko {
namespace {

// These tests call the bridge's helper functions directly with plain texts, without opening a
// port. They cover a request in the order its parts matter: the key it carries, the Host it names,
// the operation and arguments in its body, and finally the answer or event text sent back. The
// parsing helpers report a missing or malformed part as an empty optional or an error with a fixed
// message, so the tests compare exact texts.
TEST(BridgeToken, Is64HexDigitsAndNewEachTime) {
  std::set<std::string> seen;
  // The 64 hex digits carry 256 bits, so even one repeat among 50 keys would mean that they are
  // not random.
  for (int i = 0; i < 50; ++i) {
    auto t = newBridgeToken();
    ASSERT_TRUE(t.ok());
    ASSERT_EQ(t.value().size(), 64u);
    EXPECT_EQ(t.value().find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(t.value());
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(BridgeToken, MatchesOnlyTheWholeKey) {
  const std::string key(64, 'a');
  EXPECT_TRUE(tokenMatches(key, key));
  // A matching beginning is not enough: one character less, one more, or a difference only in the
  // last place must each fail.
  EXPECT_FALSE(tokenMatches(key, key.substr(0, 63)));
  EXPECT_FALSE(tokenMatches(key, std::string(65, 'a')));
  std::string lastDiffers(64, 'a');
  lastDiffers.back() = 'b';
  EXPECT_FALSE(tokenMatches(key, lastDiffers));
  EXPECT_FALSE(tokenMatches(key, ""));
  EXPECT_FALSE(tokenMatches("", ""));  // no key made: nothing matches
}

TEST(BridgeToken, IsReadFromABearerHeaderOrTheQuery) {
  EXPECT_EQ(bearerToken("Bearer abc"), "abc");
  // The scheme's case and extra spaces around the key do not matter. A header with nothing after
  // the scheme counts as having no key, not an empty one.
  EXPECT_EQ(bearerToken("bearer  abc "), "abc");
  EXPECT_EQ(bearerToken("Basic abc"), std::nullopt);
  EXPECT_EQ(bearerToken("Bearer "), std::nullopt);
  EXPECT_EQ(bearerToken(""), std::nullopt);

  EXPECT_EQ(queryParameter("/api/events?token=abc", "token"), "abc");
  EXPECT_EQ(queryParameter("/api/events?x=1&token=abc&y=2", "token"), "abc");
  // The parameter's whole name must match, not just its end.
  EXPECT_EQ(queryParameter("/api/events?mytoken=abc", "token"), std::nullopt);
  // What follows the # is a fragment and not part of the query.
  EXPECT_EQ(queryParameter("/api/events#token=abc", "token"), std::nullopt);
  // A name without a value is present but empty, which callers can tell apart from a missing one.
  EXPECT_EQ(queryParameter("/api/events?token", "token"), "");
  EXPECT_EQ(queryParameter("/api/events", "token"), std::nullopt);
}

TEST(BridgeHost, OnlyLocalhostAndLoopbackOnOurPortAreAccepted) {
  const struct {
    const char* host;
    bool allowed;
  } cases[] = {
      {"localhost:3925", true},
      {"127.0.0.1:3925", true},
      {"LocalHost:3925", true},
      {"localhost", false},
      {"localhost:39250", false},
      {"localhost:392", false},
      {"127.0.0.1", false},
      {"evil.example:3925", false},
      {"localhost.evil.example:3925", false},
      {"[::1]:3925", false},
      {"127.0.0.2:3925", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hostAllowed(c.host, 3925), c.allowed) << c.host;
}

TEST(BridgeCallBody, NeedsAnOperationNameAndAListOfArguments) {
  auto ok = parseCallBody(R"({"op":"round2","args":[1.005]})");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value().op, "round2");
  EXPECT_EQ(toJsonText(ok.value().args), "[1.005]");
  // Leaving out "args" means an empty list, whereas a value of another type is refused below.
  auto noArgs = parseCallBody(R"({"op":"todayISO"})");
  ASSERT_TRUE(noArgs.ok());
  EXPECT_EQ(toJsonText(noArgs.value().args), "[]");

  const struct {
    const char* body;
    const char* error;
  } bad[] = {
      {R"([1,2])", "The request body must be an object with \"op\" and \"args\"."},
      {R"({"args":[]})", "The request needs the operation's name as text in \"op\"."},
      {R"({"op":5})", "The request needs the operation's name as text in \"op\"."},
      {R"({"op":""})", "The request needs the operation's name as text in \"op\"."},
      {R"({"op":"x","args":{"a":1}})", "The \"args\" of a request must be a list."},
      {R"({"op":"x","args":"a"})", "The \"args\" of a request must be a list."},
  };
  for (const auto& c : bad) {
    auto r = parseCallBody(c.body);
    ASSERT_FALSE(r.ok()) << c.body;
    EXPECT_EQ(r.error(), c.error);
  }
  auto notJson = parseCallBody("{op:");
  ASSERT_FALSE(notJson.ok());
  // The parser's own explanation follows this text, so only the beginning is compared; rfind from
  // position 0 finds it nowhere else.
  EXPECT_EQ(notJson.error().rfind("The request body is not valid JSON: ", 0), 0u) << notJson.error();
}

TEST(BridgeAnswers, AreWrittenWithTheProjectsJsonWriter) {
  EXPECT_EQ(callAnswerText(Json(1.01)), R"({"ok":true,"result":1.01})");
  // A whole number is written without a decimal part even when it is held as a double.
  EXPECT_EQ(callAnswerText(Json(5.0)), R"({"ok":true,"result":5})");
  // An operation without a value still sends "result", as null.
  EXPECT_EQ(callAnswerText(Json(nullptr)), R"({"ok":true,"result":null})");
  EXPECT_EQ(callAnswerText(Error{"No \"x\" here."}), R"({"ok":false,"error":"No \"x\" here."})");
  // A refusal with its catalogue text keeps the values' order and escapes them.
  EXPECT_EQ(callAnswerText(Error{"Main has only 2 \"pcs\".", "dt_move_only_main", {{"qty", "2 \"pcs\""}, {"b", ""}}}),
            R"({"ok":false,"error":"Main has only 2 \"pcs\".","key":"dt_move_only_main","params":{"qty":"2 \"pcs\"","b":""}})");
  // This is the form of a server-sent event: the blank line at the end completes the message, and
  // without it a browser would go on waiting. An empty change list is still written as [].
  EXPECT_EQ(eventMessage(0, {}), "data: {\"rev\":0,\"changed\":[]}\n\n");
  EXPECT_EQ(eventMessage(7, {"sales", "products"}), "data: {\"rev\":7,\"changed\":[\"sales\",\"products\"]}\n\n");
}

}  // namespace
}  // namespace brisko
