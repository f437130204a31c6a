// The host's small decisions: where a new window goes, the embedded
// browser's flags, and the command line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/new_window.hpp"
#include "host/options.hpp"
#include "host/webview_flags.hpp"

namespace brisko {
namespace {

// The match is on the host alone and on a dot boundary: eu.auth.example.com counts as part of
// auth.example.com, but notauth.example.com does not, because a letter and not a dot stands before
// the listed name.
TEST(NewWindowPolicy, IdentityPopUpsStayInsideOutsideLinksGoOutAndOtherSchemesAreRefused) {
  // The list is in lower case and without outer dots, the form identityDomains() returns, so the
  // upper-case row and the row with a trailing dot show that the host of the URL is brought to the
  // same form.
  const std::vector<std::string> domains = {"auth.example.com", "idp.example"};
  using A = NewWindowAction;
  const struct {
    const char* url;
    A action;
    const char* scheme;
  } cases[] = {
      {"https://auth.example.com/__/auth/handler?x=1", A::OpenInApp, "https"},
      {"https://eu.auth.example.com/sign-in", A::OpenInApp, "https"},
      {"http://idp.example:8443/login", A::OpenInApp, "http"},
      {"HTTPS://IDP.EXAMPLE/", A::OpenInApp, "https"},
      {"https://idp.example./", A::OpenInApp, "https"},
      // Look-alikes are not identity hosts.
      {"https://notauth.example.com/", A::OpenExternally, "https"},
      {"https://auth.example.com.evil.net/", A::OpenExternally, "https"},
      {"https://auth.example.com@evil.net/", A::OpenExternally, "https"},
      {"https://evil.net\\@auth.example.com/", A::OpenExternally, "https"},
      {"https://evil.net/?next=https://auth.example.com", A::OpenExternally, "https"},
      {"http://example.org/page", A::OpenExternally, "http"},
      {"mailto:shop@example.org", A::OpenExternally, "mailto"},
      {"tel:+919800000000", A::OpenExternally, "tel"},
      {"whatsapp://send?phone=919800000000", A::OpenExternally, "whatsapp"},
      {"upi://pay?pa=shop@upi&am=10", A::OpenExternally, "upi"},
      {"UPI://pay?pa=shop@upi", A::OpenExternally, "upi"},
      // An identity domain on a non-web scheme is not a pop-up.
      {"ftp://auth.example.com/", A::Refuse, "ftp"},
      {"file:///etc/passwd", A::Refuse, "file"},
      {"javascript:alert(1)", A::Refuse, "javascript"},
      {"about:blank", A::Refuse, "about"},
      {"sms:+919800000000", A::Refuse, "sms"},
      {"data:text/html,hi", A::Refuse, "data"},
      {"no scheme at all", A::Refuse, ""},
  };
  for (const auto& c : cases) {
    const NewWindowDecision d = decideNewWindow(c.url, domains);
    EXPECT_EQ(d.action, c.action) << c.url;
    // The scheme comes back in lower case, so UPI gives upi, and text without a scheme gives an
    // empty string.
    EXPECT_EQ(d.scheme, c.scheme) << c.url;
  }
  // Without identity domains every web link goes out.
  EXPECT_EQ(decideNewWindow("https://auth.example.com/", {}).action, A::OpenExternally);
}

TEST(NewWindowPolicy, IdentityDomainsComeFromTheEnvironmentWhenSet) {
  ::setenv("BRISKO_IDENTITY_DOMAINS", " Auth.Example.com , .idp.example.,, ", 1);
  // Split at the commas, the value has four pieces: the first is trimmed and lower-cased, the
  // second loses its outer dots, and the last two are blank and dropped.
  EXPECT_EQ(identityDomains(), (std::vector<std::string>{"auth.example.com", "idp.example"}));
  ::setenv("BRISKO_IDENTITY_DOMAINS", "", 1);
  // Set but empty means no identity domains, so web links then go out.
  EXPECT_TRUE(identityDomains().empty());
  ::unsetenv("BRISKO_IDENTITY_DOMAINS");
}

TEST(WebviewFlags, OursAreAddedAfterAnyNonBlankValue) {
  const std::string ours = "--disable-features=ThirdPartyStoragePartitioning,StorageKey";
  // A blank value gives our flags alone, with no leading space. Otherwise the result is the old
  // value, one space, then ours, so the two trailing spaces of the last row become three.
  const struct {
    const char* current;
    std::string expected;
  } cases[] = {
      {nullptr, ours},
      {"", ours},
      {"   \t ", ours},
      {"--foo", "--foo " + ours},
      {"  --foo  ", "  --foo   " + ours},  // the value is kept untrimmed
  };
  // A null pointer must not be streamed into the message, so the unset case is named by a word.
  for (const auto& c : cases) EXPECT_EQ(combinedWebviewFlags(c.current), c.expected) << (c.current ? c.current : "unset");
}

TEST(WebviewFlags, AreSetForTheProcessAndReadBack) {
  ::setenv(kWebviewFlagsVariable, "--enable-logging", 1);
  const std::string value = applyWebviewFlags();
  EXPECT_EQ(value, "--enable-logging --disable-features=ThirdPartyStoragePartitioning,StorageKey");
  EXPECT_STREQ(std::getenv(kWebviewFlagsVariable), value.c_str());
  ::unsetenv(kWebviewFlagsVariable);
}

TEST(HostCommandLine, ReadsHeadlessPortAndDataFolder) {
  // An option's value may follow as the next word or after an equals sign, and the order of
  // options does not matter. With nothing given the port is 3925 and the data folder is empty.
  const struct {
    std::vector<std::string> args;
    bool headless;
    uint16_t port;
    const char* dataDir;
  } cases[] = {
      {{}, false, 3925, ""},
      {{"--headless"}, true, 3925, ""},
      {{"--port", "39251", "--headless"}, true, 39251, ""},
      {{"--port=1", "--data-dir=/tmp/x"}, false, 1, "/tmp/x"},
      {{"--data-dir", "/tmp/with space", "--port", "65535"}, false, 65535, "/tmp/with space"},
  };
  for (const auto& c : cases) {
    auto r = parseHostOptions(c.args);
    // value() is read below, so a refused row has to end the test here.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().headless, c.headless);
    EXPECT_EQ(r.value().port, c.port);
    EXPECT_EQ(r.value().dataDir, c.dataDir);
  }
}

TEST(HostCommandLine, BadInputIsRefusedWithASentence) {
  // A last --port has no value at all, while --port= has an empty one, so the two get different
  // sentences. 65536 is one above what a uint16_t holds, and 39x shows that the whole text must be
  // a number, not just its start.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--port"}, "The option --port needs a value."},
      {{"--port", "0"}, "The port must be a whole number from 1 to 65535, not \"0\"."},
      {{"--port", "65536"}, "The port must be a whole number from 1 to 65535, not \"65536\"."},
      {{"--port", "39x"}, "The port must be a whole number from 1 to 65535, not \"39x\"."},
      {{"--port="}, "The port must be a whole number from 1 to 65535, not \"\"."},
      {{"--data-dir"}, "The option --data-dir needs a value."},
      {{"--data-dir="}, "The data folder given with --data-dir is empty."},
      {{"--headless=yes"}, "Unknown option \"--headless=yes\"; use --headless, --port N or --data-dir DIR."},
      {{"--verbose"}, "Unknown option \"--verbose\"; use --headless, --port N or --data-dir DIR."},
      {{"stray"}, "Unknown option \"stray\"; use --headless, --port N or --data-dir DIR."},
  };
  for (const auto& c : cases) {
    auto r = parseHostOptions(c.args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace brisko
