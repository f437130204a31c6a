// The real program, started headless on a free port with its own data
// folder, spoken to over HTTP: static files, the bridge, the log, the
// single-instance rule and the port freeing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "core/json.hpp"
#include "host_process.hpp"
#include "running_host.hpp"
#include "stand_in_server.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // ChildProcess, RunningHost and the HTTP helpers
using namespace std::chrono_literals;

// Waits until `text` appears in the file or the time is up.
bool waitForText(const fs::path& file, const std::string& text, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The clock is checked before the look, so a limit of zero gives false without reading the file.
  while (std::chrono::steady_clock::now() < until) {
    // The whole file is read afresh each round, because the program may still be adding to it.
    if (readFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// GoogleTest builds a new fixture for each test, so a test may delete or add files in its site
// folder without touching the next one. The files hold different text, which lets a reply's body
// tell which file was served.
class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    site = makeTempDir("brisko-site");
    writeFile(site / "index.html", "<!doctype html><title>root</title>");
    writeFile(site / "staff.html", "STAFF PAGE");
    writeFile(site / "team/index.html", "TEAM PAGE");
    writeFile(site / "app.js", "console.log('app')");
    // The length is given because the first byte is zero; without it the string would end there
    // and be empty.
    writeFile(site / "favicon.ico", std::string("\0\0\1\0", 4));
    writeFile(site / "logo.PNG", "PNG BYTES");
    writeFile(site / "assets/style.css", "body{}");
    writeFile(site / "fonts/a.woff2", "W2");
    writeFile(site / "manifest.webmanifest", "{}");
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    fs::remove_all(site, ec);
  }
  fs::path site;
};

TEST_F(HostProgram, PrintsOneAddressLineWithAFreshKeyAndServesTheFrontEnd) {
  RunningHost a(site);
  // An empty token is taken as a failed start, and the child's standard error becomes the message.
  // The tests below begin with the same check, since later requests would say nothing useful about
  // the cause.
  ASSERT_FALSE(a.token.empty()) << a.process->errorText(1s);
  // The key is 64 lower-case hex digits, which is 32 bytes. It stands after the #, a part of the
  // address that a browser keeps to itself and does not send with the request.
  EXPECT_TRUE(std::regex_match(a.addressLine, std::regex("http://localhost:" + std::to_string(a.port) +
                                                         "/#token=[0-9a-f]{64}")))
      << a.addressLine;
  // The host stays up, so there is no end of output to wait for and this takes its full 300 ms;
  // that is why the limit is short.
  EXPECT_EQ(a.process->readLine(300ms), std::nullopt);  // exactly one line
  Reply root = a.get("/");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.body, "<!doctype html><title>root</title>");

  RunningHost b(site);
  // Both hosts run at once on one site folder, so the key belongs to the run and not to the files.
  EXPECT_NE(a.token, b.token);
}

TEST_F(HostProgram, StaticRequestsFollowThePathRulesAndTheTypeTable) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  // The query and the fragment are cut off first, so ?from=menu is the root. Then /staff finds
  // staff.html, /team finds team/index.html, and a route without a file, such as /sales/new, gets
  // the root page with 200 so that the front end can handle it.
  const struct {
    // Percent signs are not decoded: %2e%2e is an ordinary name that matches no file and gets the
    // root page, while /..%2f and /.... hold two dots as written and are refused with 403.
    std::string method, target;
    int status;
    // The type is looked up by the extension in its exact case, so logo.PNG falls to the general
    // binary type. The refusals spell the charset as UTF-8 and the files as utf-8, and the
    // comparison sees the difference.
    std::string type, body;
  } cases[] = {
      {"GET", "/", 200, "text/html; charset=utf-8", "<!doctype html><title>root</title>"},
      {"GET", "?from=menu", 200, "text/html; charset=utf-8", "<!doctype html><title>root</title>"},
      {"GET", "/staff", 200, "text/html; charset=utf-8", "STAFF PAGE"},
      {"GET", "/team", 200, "text/html; charset=utf-8", "TEAM PAGE"},
      {"GET", "/sales/new?x=1", 200, "text/html; charset=utf-8", "<!doctype html><title>root</title>"},
      {"GET", "/app.js?v=3#x", 200, "text/javascript; charset=utf-8", "console.log('app')"},
      {"GET", "//favicon.ico", 200, "image/x-icon", std::string("\0\0\1\0", 4)},
      {"GET", "/logo.PNG", 200, "application/octet-stream", "PNG BYTES"},
      {"GET", "/assets/style.css", 200, "text/css; charset=utf-8", "body{}"},
      {"GET", "/fonts/a.woff2", 200, "font/woff2", "W2"},
      {"GET", "/manifest.webmanifest", 200, "application/json; charset=utf-8", "{}"},
      {"GET", "/%2e%2e/%2e%2e/etc/passwd", 200, "text/html; charset=utf-8", "<!doctype html><title>root</title>"},
      {"GET", "/a/../b", 403, "text/plain; charset=UTF-8", "forbidden"},
      {"GET", "/..%2f", 403, "text/plain; charset=UTF-8", "forbidden"},
      {"GET", "/....", 403, "text/plain; charset=UTF-8", "forbidden"},
      {"POST", "/app.js", 200, "text/javascript; charset=utf-8", "console.log('app')"},  // whatever the method
      {"DELETE", "/staff", 200, "text/html; charset=utf-8", "STAFF PAGE"},
  };
  for (const auto& c : cases) {
    const Reply r = roundTrip(h.port, requestText(c.method, c.target, h.host()));
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(r.header("content-type"), c.type) << c.target;
    EXPECT_EQ(r.body, c.body) << c.target;
    // The size comes from the string's own length, so the icon counts as 4 bytes although it holds
    // zeros.
    EXPECT_EQ(r.header("content-length"), std::to_string(c.body.size())) << c.target;
    if (c.status == 200) {
      EXPECT_EQ(r.header("cache-control"), "no-store") << c.target;
    }
    for (const auto& [name, value] : r.headers) {
      // rfind with position 0 can match at the very start alone, so this is a test for a prefix.
      // Without access-control headers a browser does not let a page from another origin read the
      // answer.
      EXPECT_NE(name.rfind("access-control-", 0), 0u) << name;
      EXPECT_NE(name, "content-security-policy");
    }
  }
  // A HEAD answer tells the size without the bytes.
  const Reply head = roundTrip(h.port, requestText("HEAD", "/app.js", h.host()));
  EXPECT_EQ(head.status, 200);
  // console.log('app') is 18 characters long.
  EXPECT_EQ(head.header("content-length"), "18");
  EXPECT_EQ(head.body, "");
}

TEST_F(HostProgram, KeepAliveConnectionsAnswerRequestAfterRequest) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  const int fd = connectTo(h.port);
  ASSERT_GE(fd, 0);
  // Both requests travel in one send, so the server has to keep the bytes after the first blank
  // line and treat them as the next request. The second asks for a close; without it the read loop
  // below would wait on an open connection. The Host is just x, which static files accept.
  const std::string two = "GET /staff HTTP/1.1\r\nHost: x\r\n\r\nGET /team HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::send(fd, two.data(), two.size(), MSG_NOSIGNAL), static_cast<ssize_t>(two.size()));
  std::string raw;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
  ::close(fd);
  EXPECT_NE(raw.find("STAFF PAGE"), std::string::npos);
  EXPECT_NE(raw.find("TEAM PAGE"), std::string::npos);
}

TEST_F(HostProgram, AFileThatVanishedAnswersNotFoundWithTheReason) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  // Removed after the start, because the program does not serve from a folder that lacks
  // index.html. The unknown route then falls back to this page, and opening it fails with the
  // system's own text.
  fs::remove(site / "index.html");
  const Reply r = h.get("/no/such/route");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "not found: No such file or directory");
  EXPECT_EQ(r.header("content-type"), "text/plain; charset=UTF-8");
  EXPECT_EQ(r.header("cache-control"), "no-store");
}

TEST_F(HostProgram, TheBridgeNeedsTheKeyAndOurOwnHost) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  // 1.005 is stored as a double slightly below that value, so multiplying by 100 and rounding
  // would give 1.00. The expected 1.01 shows that the rounding follows the decimal digits.
  const std::string body = R"({"op":"round2","args":[1.005]})";
  const std::string bearer = "Authorization: Bearer " + h.token;
  const std::string port = std::to_string(h.port);
  const struct {
    const char* why;
    // The preflight carries no key and gets 405, not 401, so for this path the method is judged
    // before the key. The key in the query does not open a call, although the event stream accepts
    // it there.
    std::string method, target, host;
    std::vector<std::string> headers;
    int status;
  } cases[] = {
      {"no key", "POST", "/api/call", h.host(), {}, 401},
      {"a wrong key", "POST", "/api/call", h.host(), {"Authorization: Bearer " + std::string(64, '0')}, 401},
      {"the key without Bearer", "POST", "/api/call", h.host(), {"Authorization: " + h.token}, 401},
      {"the key in the query of a call", "POST", "/api/call?token=" + h.token, h.host(), {}, 401},
      {"a foreign Host", "POST", "/api/call", "evil.example:" + port, {bearer}, 403},
      {"a foreign Host without port", "POST", "/api/call", "localhost", {bearer}, 403},
      {"our name on another port", "POST", "/api/call", "localhost:1", {bearer}, 403},
      {"no Host at all", "POST", "/api/call", "", {bearer}, 403},
      {"a preflight", "OPTIONS", "/api/call", h.host(),
       {"Origin: http://evil.example", "Access-Control-Request-Method: POST"}, 405},
      {"a call by GET", "GET", "/api/call", h.host(), {bearer}, 405},
      {"an unknown bridge path", "POST", "/api/nothing", h.host(), {bearer}, 404},
      {"the event stream without a key", "GET", "/api/events", h.host(), {}, 401},
      {"the event stream with a wrong query key", "GET", "/api/events?token=abc", h.host(), {}, 401},
      {"loopback by number", "POST", "/api/call", "127.0.0.1:" + port, {bearer}, 200},
      {"localhost", "POST", "/api/call", h.host(), {bearer, "Origin: http://evil.example"}, 200},
  };
  for (const auto& c : cases) {
    const Reply r = roundTrip(h.port, requestText(c.method, c.target, c.host, c.headers, body));
    EXPECT_EQ(r.status, c.status) << c.why;
    // Refusals are JSON as well, so a caller can parse a bridge answer before looking at its
    // status.
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8") << c.why;
    if (c.status == 200) {
      EXPECT_EQ(r.body, R"({"ok":true,"result":1.01})") << c.why;
    } else {
      // The wording of the error is left open; the start of the object is what callers rely on.
      EXPECT_EQ(r.body.rfind("{\"ok\":false,\"error\":\"", 0), 0u) << c.why << ": " << r.body;
    }
    for (const auto& [name, value] : r.headers) EXPECT_NE(name.rfind("access-control-", 0), 0u) << c.why;
  }
}

TEST_F(HostProgram, CallsRunThroughTheOperationRegistry) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  // The status tells whether the request was well formed, and ok tells whether the operation
  // worked. An unknown or refused operation is therefore 200 with ok false, while a missing op or
  // args that are not a list give 400. The upd_path row shows that args may be left out.
  const struct {
    const char* body;
    int status;
    const char* answer;
  } cases[] = {
      {R"({"op":"round2","args":[1.005]})", 200, R"({"ok":true,"result":1.01})"},
      {R"({"op":"upd_download","args":["https://x/y.exe","abc"]})", 200, R"({"ok":false,"error":"Not available yet."})"},
      {R"({"op":"upd_path"})", 200, R"({"ok":false,"error":"Not available yet."})"},
      {R"({"op":"upd_apply","args":[]})", 200, R"({"ok":false,"error":"Not available yet."})"},
      {R"({"op":"noSuchThing","args":[]})", 200, R"({"ok":false,"error":"There is no operation named \"noSuchThing\"."})"},
      {R"({"op":"round2","args":{"x":1}})", 400, R"({"ok":false,"error":"The \"args\" of a request must be a list."})"},
      {R"({"args":[]})", 400, R"({"ok":false,"error":"The request needs the operation's name as text in \"op\"."})"},
  };
  for (const auto& c : cases) {
    const Reply r = h.call(c.body);
    EXPECT_EQ(r.status, c.status) << c.body;
    EXPECT_EQ(r.body, c.answer) << c.body;
    EXPECT_EQ(r.header("cache-control"), "no-store");
  }
  const Reply broken = h.call("{\"op\": ");
  EXPECT_EQ(broken.status, 400);
  // What follows the colon is the parser's own wording, so the comparison stops there.
  EXPECT_EQ(broken.body.rfind(R"({"ok":false,"error":"The request body is not valid JSON: )", 0), 0u) << broken.body;
}

// A call that waits for a public service answers when the service does, and
// the core keeps answering other calls meanwhile.
TEST_F(HostProgram, ACallWaitingForTheNetworkHoldsUpNoOtherCall) {
  // Set by the test and read on the server's side, hence atomic. It is declared before the server,
  // whose handler refers to it, so it is destroyed after the server.
  std::atomic<bool> release{false};
  testing::StandInServer directory([&](const std::string& target) -> testing::CannedAnswer {
    while (!release) std::this_thread::sleep_for(10ms);
    if (target != "/pincode/110001") return {404, ""};
    return {200, R"([{"PostOffice":[{"District":"New Delhi","State":"Delhi"}]}])"};
  });
  RunningHost h(site, {{"BRISKO_PIN_DIRECTORY_URL", directory.base()}});
  // Written by the other thread and read here after join(), which is what orders the two without a
  // lock.
  std::optional<Reply> slow;
  std::thread waiting([&] { slow = h.call(R"({"op":"lookupPin","args":["110001"]})"); });
  // Gives the lookup time to reach the directory, where it then waits for release.
  std::this_thread::sleep_for(200ms);
  // release is still false here, so this answer has to come while the lookup is pending. 2.675 is
  // another double slightly below its decimal value, and it still rounds up to 2.68.
  EXPECT_EQ(h.call(R"({"op":"round2","args":[2.675]})").body, R"({"ok":true,"result":2.68})");
  release = true;
  waiting.join();
  ASSERT_TRUE(slow.has_value());
  EXPECT_EQ(slow->body, R"({"ok":true,"result":{"city":"New Delhi","state":"Delhi"}})");
  // Text that is not a full PIN code is no error: the call succeeds with null.
  EXPECT_EQ(h.call(R"({"op":"lookupPin","args":["12"]})").body, R"({"ok":true,"result":null})");
}

TEST_F(HostProgram, TheEventStreamAnnouncesEachChangeWhileOtherRequestsGoOn) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  const int fd = connectTo(h.port);
  ASSERT_GE(fd, 0);
  // A browser's EventSource cannot set an Authorization header, so the stream takes the key in the
  // query as well.
  const std::string req = "GET /api/events?token=" + h.token + " HTTP/1.1\r\nHost: " + h.host() + "\r\n\r\n";
  ASSERT_GT(::send(fd, req.data(), req.size(), MSG_NOSIGNAL), 0);
  std::string got;
  // Received text piles up in got across calls, so a search also covers what came earlier. False
  // means that the connection ended or failed before the text appeared.
  auto readUntil = [&](const std::string& text) {
    char buf[4096];
    while (got.find(text) == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      got.append(buf, static_cast<size_t>(n));
    }
    return true;
  };
  // The first event comes without any change having happened and gives the client its starting
  // revision. A blank line ends an event, so waiting for the two line ends means that it has
  // arrived whole.
  ASSERT_TRUE(readUntil("changed\":[]}\n\n")) << got;
  const Reply head = parseReply(got);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-type"), "text/event-stream");
  // Equality on the whole body shows that nothing but this one event has been sent so far.
  EXPECT_EQ(head.body, "data: {\"rev\":0,\"changed\":[]}\n\n");

  // The stream stays open; calls are still answered, and the change comes through.
  const Reply same = h.call(R"({"op":"round2","args":[2.675]})");
  // Rounding changes no stored state, so it announces nothing; the next event is revision 1, not
  // 2.
  EXPECT_EQ(same.body, R"({"ok":true,"result":2.68})");
  const Reply changed = h.call(R"({"op":"setTheme","args":["dark"]})");
  ASSERT_EQ(changed.status, 200);
  ASSERT_EQ(changed.body, R"({"ok":true,"result":"dark"})");
  ASSERT_TRUE(readUntil("\"rev\":1")) << got;
  ASSERT_TRUE(readUntil("]}\n\n")) << got;
  // One call makes one revision, even though three names are listed as changed. The list is
  // compared as text, so its order matters too.
  EXPECT_NE(got.find("data: {\"rev\":1,\"changed\":[\"devicePrefs\",\"lang\",\"theme\"]}\n\n"), std::string::npos) << got;

  // A second stream opened now starts at the current revision.
  const int fd2 = connectTo(h.port);
  // This stream passes the key in the header and names the host by number, the other accepted form
  // of both.
  const std::string req2 = "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(h.port) +
                           "\r\nAuthorization: Bearer " + h.token + "\r\n\r\n";
  ASSERT_GT(::send(fd2, req2.data(), req2.size(), MSG_NOSIGNAL), 0);
  std::string got2;
  char buf[4096];
  while (got2.find("]}\n\n") == std::string::npos) {
    const ssize_t n = ::recv(fd2, buf, sizeof buf, 0);
    if (n <= 0) break;
    got2.append(buf, static_cast<size_t>(n));
  }
  // The list is empty although revision 1 changed three things: a new stream learns where it
  // stands and is not sent past changes.
  EXPECT_NE(got2.find("data: {\"rev\":1,\"changed\":[]}\n\n"), std::string::npos) << got2;
  ::close(fd2);
  ::close(fd);
}

TEST_F(HostProgram, TheBridgeReachesTheVaultInTheDataFolderAcrossRestarts) {
  const fs::path data = makeTempDir("brisko-data");
  {
    // The data folder is passed in so that the second host below can open what this one leaves
    // behind.
    RunningHost h(site, {}, std::nullopt, data);
    ASSERT_FALSE(h.token.empty());
    EXPECT_EQ(h.call(R"({"op":"checkVault"})").body, R"({"ok":true,"result":null})");
    EXPECT_EQ(h.call(R"({"op":"getState","args":[["hasVault"]]})").body, R"({"ok":true,"result":{"hasVault":false}})");
    const Reply made = h.call(R"({"op":"setupPin","args":["482913",{}]})");
    // The rest of the id differs from run to run, so the start alone is compared.
    ASSERT_EQ(made.body.rfind(R"({"ok":true,"result":"biz_)", 0), 0u) << made.body;
    h.process->signal(SIGTERM);
    // The first host must be gone before the next one starts, because a second start on a folder
    // in use hands over and serves nothing. Exit code 0 also shows that SIGTERM leads to an
    // orderly end.
    ASSERT_EQ(h.process->waitExit(), 0);
  }
  EXPECT_TRUE(fs::exists(data / "brisko.db"));
  RunningHost again(site, {}, std::nullopt, data);
  ASSERT_FALSE(again.token.empty());
  EXPECT_EQ(again.call(R"({"op":"checkVault"})").status, 200);
  // The vault is found again but is locked: being unlocked belongs to the running program and is
  // not carried over a restart.
  EXPECT_EQ(again.call(R"({"op":"getState","args":[["hasVault","locked"]]})").body,
            R"({"ok":true,"result":{"hasVault":true,"locked":true}})");
  // A wrong PIN is an answer and not a failure, so ok stays true and the result is false.
  EXPECT_EQ(again.call(R"({"op":"unlock","args":["000000"]})").body, R"({"ok":true,"result":false})");
  EXPECT_EQ(again.call(R"({"op":"unlock","args":["482913"]})").body, R"({"ok":true,"result":true})");
  fs::remove_all(data);
}

// The data folder is this user's alone: made private on a fresh start, and an
// older folder that others could read is tightened at the next start.
TEST_F(HostProgram, TheDataFolderAndItsFilesAreReadableByTheirOwnerOnly) {
  // The parent folder is made here but BriskoHQ is not, so the program has to create it with the
  // right permissions itself.
  const fs::path fresh = makeTempDir("brisko-data") / "BriskoHQ";
  const fs::path older = makeTempDir("brisko-data");
  // This is mode 755, and the log below gets 644, so both the folder and a file already in it have
  // to be tightened.
  fs::permissions(older, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  writeFile(older / "tandora.log", "[1] starting\n");
  fs::permissions(older / "tandora.log", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                             fs::perms::others_read);
  for (const fs::path& data : {fresh, older}) {
    SCOPED_TRACE(data.string());
    RunningHost h(site, {}, std::nullopt, data);
    ASSERT_FALSE(h.token.empty());
    h.call(R"({"op":"checkVault"})");
    // Setting up a vault makes the program write its database, so there are files to look at.
    ASSERT_EQ(h.call(R"({"op":"setupPin","args":["482913",{"name":"Private"}]})").status, 200);
    // The mask keeps the nine read, write and execute bits, so a special bit on the folder does
    // not disturb the comparison with 700.
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
    size_t files = 0;
    // The host is still running during this loop; its write-ahead log might be gone once the
    // database had been closed.
    for (const auto& entry : fs::directory_iterator(data)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
          << entry.path().filename();
    }
    EXPECT_GE(files, 3u);  // the database, its write-ahead log, the host log
  }
  fs::remove_all(fresh.parent_path());
  fs::remove_all(older);
}

// A value nested `levels` deep: lists inside lists around one number.
std::string nested(int levels) { return std::string(static_cast<size_t>(levels), '[') + "1" + std::string(static_cast<size_t>(levels), ']'); }

// Whatever the bridge takes can be saved and read back: arguments nested
// deeper than the business's snapshot could hold are refused at the door.
TEST_F(HostProgram, WhatTheBridgeTakesReadsBackAfterARestart) {
  const fs::path data = makeTempDir("brisko-data");
  {
    RunningHost h(site, {}, std::nullopt, data);
    h.call(R"({"op":"checkVault"})");
    ASSERT_EQ(h.call(R"({"op":"setupPin","args":["482913",{"name":"Deep"}]})").status, 200);
    const Reply project = h.call(R"({"op":"addProject","args":[{"name":"Shelves"}]})");
    // Tasks name their project by id, so the new id has to be taken out of the reply.
    const std::string projectId = parseJson(project.body).value()["result"].get<std::string>();
    const auto addTask = [&](int levels) {
      // The value sits inside the args list and the details object, so the depth that counts is
      // levels plus 2.
      return h.call(R"({"op":"addTask","args":[")" + projectId + R"(","Count",null,{"notes":)" + nested(levels) + "}]}");
    };
    // 997 levels make 999 with the two around them, far over the limit of 64. The next line
    // reaches 64 exactly and is accepted, so the limit itself is allowed.
    EXPECT_EQ(addTask(997).body, R"({"ok":false,"error":"The arguments of addTask nest deeper than 64 levels."})");
    EXPECT_EQ(addTask(62).body.rfind(R"({"ok":true,"result":"task_)", 0), 0u);  // list + object + 62 = 64
    // Saving before the stop makes sure that what is read after the restart comes from the disk.
    EXPECT_EQ(h.call(R"({"op":"flushSave"})").body, R"({"ok":true,"result":true})");
    h.process->signal(SIGTERM);
    ASSERT_EQ(h.process->waitExit(), 0);
  }
  RunningHost again(site, {}, std::nullopt, data);
  again.call(R"({"op":"checkVault"})");
  EXPECT_EQ(again.call(R"({"op":"unlock","args":["482913"]})").body, R"({"ok":true,"result":true})");
  // The search is for the text with its 62 brackets on both sides, so a level lost on the way to
  // the disk and back would show.
  EXPECT_NE(again.call(R"({"op":"businessSnapshot"})").body.find(nested(62)), std::string::npos);
  fs::remove_all(data);
}

// Reads what the server sends on `fd` within `limit` (the test never hangs).
std::string readFor(int fd, std::chrono::milliseconds limit) {
  // The limit is split into whole seconds and the rest in microseconds: 5000 ms is 5 and 0, and
  // 300 ms is 0 and 300000.
  timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>((limit.count() % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  char buf[4096];
  // The limit holds for each wait for bytes, not for the sum, so the loop ends when the server
  // closes or stays silent that long.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<size_t>(n));
  return got;
}

TEST_F(HostProgram, TheBridgeRefusesOnTheHeadersBeforeReadingABody) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  // Two Host headers: the second could ride past a check of the first.
  const Reply twice = roundTrip(h.port, requestText("POST", "/api/call", h.host(),
                                                    {"Host: evil.example", "Authorization: Bearer " + h.token},
                                                    R"({"op":"round2","args":[1]})"));
  // The first Host is ours and the key is right, so it is the number of Host headers alone that
  // leads to 400.
  EXPECT_EQ(twice.status, 400);
  EXPECT_EQ(twice.body, R"({"ok":false,"error":"A request must carry exactly one Host header."})");
  // A promise of 60 MB without the key is answered at once, with no byte of it sent.
  const int fd = connectTo(h.port);
  // Just the headers are sent. A server that read the body before judging them would still be
  // waiting when the 5 seconds end, and the reply would be empty.
  const std::string head = "POST /api/call HTTP/1.1\r\nHost: " + h.host() +
                           "\r\nContent-Length: 60000000\r\nContent-Type: application/json\r\n\r\n";
  ASSERT_GT(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), 0);
  const Reply refused = parseReply(readFor(fd, 5s));
  ::close(fd);
  EXPECT_EQ(refused.status, 401);
  // The program still answers.
  EXPECT_EQ(h.call(R"({"op":"round2","args":[2.675]})").body, R"({"ok":true,"result":2.68})");
}

TEST_F(HostProgram, BeyondTheConnectionLimitTheServerAnswersBusy) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  std::vector<int> idle;
  // These connections send nothing, so each one keeps its place while the server waits for a
  // request.
  for (int i = 0; i < 128; ++i) idle.push_back(connectTo(h.port));
  // Every one of them is accepted and waits for its request; the next is turned away.
  std::this_thread::sleep_for(200ms);
  const int extra = connectTo(h.port);
  const Reply busy = parseReply(readFor(extra, 5s));
  ::close(extra);
  // The extra connection has sent nothing either, so the answer comes on connecting and not in
  // reply to a request.
  EXPECT_EQ(busy.status, 503);
  for (int fd : idle) ::close(fd);
  // Once they are gone the server answers again.
  bool answered = false;
  // The server notices the closed connections in its own time, so the call is repeated for up to
  // about 50 * 100 ms, or 5 seconds of pauses, until a place is free.
  for (int i = 0; i < 50 && !answered; ++i) {
    answered = h.call(R"({"op":"round2","args":[1]})").status == 200;
    if (!answered) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(answered);
}

// Runs `brisko call` with these words after it and gives its exit code,
// standard output and standard error.
struct CallRun {
  // Stays -1 when the process has not ended within the limit.
  int code = -1;
  std::string out, err;
};
CallRun runCall(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {BRISKO_BINARY, "call"};
  argv.insert(argv.end(), words.begin(), words.end());
  ChildProcess p(argv);
  // readLine strips the line end, so the loop below puts it back; an answer of true is collected
  // as true and a line feed.
  CallRun r;
  std::string line;
  while (auto l = p.readLine(std::chrono::seconds(30))) r.out += *l + "\n";
  r.err = p.errorText();
  // The exit code comes last: by now standard output has been read and standard error has closed
  // or timed out.
  r.code = p.waitExit(std::chrono::seconds(30)).value_or(-1);
  return r;
}

// The owner PIN guards deleting a business in the core itself: neither the
// bridge nor the command line deletes one without it.
TEST_F(HostProgram, DeletingABusinessNeedsTheOwnerPinThroughTheBridgeAndTheCommandLine) {
  const fs::path data = makeTempDir("brisko-data");
  // Declared outside the block because the id is needed after the first host has stopped.
  std::string second;
  {
    RunningHost h(site, {}, std::nullopt, data);
    h.call(R"({"op":"checkVault"})");
    ASSERT_EQ(h.call(R"({"op":"setupPin","args":["482913",{"name":"First"}]})").status, 200);
    const Reply made = h.call(R"({"op":"createBusiness","args":[{"name":"Second"},false]})");
    ASSERT_EQ(made.body.rfind(R"({"ok":true,"result":"biz_)", 0), 0u) << made.body;
    second = parseJson(made.body).value()["result"].get<std::string>();
    // A missing PIN and a wrong one get the same answer, so leaving it out is no way round the
    // check.
    for (const std::string& args : {"[\"" + second + "\"]", "[\"" + second + "\",\"111111\"]"})
      EXPECT_EQ(h.call(R"({"op":"deleteBusiness","args":)" + args + "}").body,
                R"({"ok":false,"error":"Wrong PIN.","key":"st_pin_wrong","params":{}})")
          << args;
    EXPECT_NE(h.call(R"({"op":"getState","args":[["businesses"]]})").body.find("Second"), std::string::npos);
    h.process->signal(SIGTERM);
    // With the host gone, the command-line runs below have the data folder to themselves.
    ASSERT_EQ(h.process->waitExit(), 0);
  }
  const std::string dir = data.string();
  // The list is left open on purpose: each use adds a comma, a PIN and the closing bracket.
  const std::string id = "[\"" + second + "\"";
  // Locked, nothing is held to check a PIN against.
  CallRun locked = runCall({"--data-dir", dir, "deleteBusiness", id + ",\"482913\"]"});
  // Code 2 stands for a refused operation, with the bare sentence on standard error. The PIN given
  // here is the right one, so being locked comes before the PIN check.
  EXPECT_EQ(locked.code, 2);
  EXPECT_EQ(locked.err, "The business is locked.\n");
  // Names and argument lists follow in pairs and run in one process, so the unlock still holds for
  // the deletion after it.
  CallRun wrong = runCall({"--data-dir", dir, "unlock", R"(["482913"])", "deleteBusiness", id + ",\"111111\"]"});
  EXPECT_EQ(wrong.code, 2);
  // This line is the answer of unlock alone; the refused deletion prints nothing here.
  EXPECT_EQ(wrong.out, "true\n");
  EXPECT_EQ(wrong.err, "Wrong PIN.\n");
  // A new process starts locked, yet the list of businesses can be read without a PIN.
  CallRun still = runCall({"--data-dir", dir, "getState", R"([["businesses"]])"});
  EXPECT_NE(still.out.find("Second"), std::string::npos) << still.out << still.err;
  // With it, the business goes.
  CallRun right = runCall({"--data-dir", dir, "unlock", R"(["482913"])", "deleteBusiness", id + ",\"482913\"]",
                           "getState", R"([["businesses"]])"});
  EXPECT_EQ(right.code, 0) << right.err;
  EXPECT_EQ(right.out.find("Second"), std::string::npos) << right.out;
  // The other business must survive, so the deletion is tied to the given id.
  EXPECT_NE(right.out.find("First"), std::string::npos) << right.out;
  fs::remove_all(data);
}

TEST_F(HostProgram, WithoutItsDatabaseTheProgramServesAndTheVaultRefuses) {
  const fs::path data = makeTempDir("brisko-data");
  // Opening a folder as a database fails whatever the user's rights are, which makes the failure
  // certain.
  fs::create_directories(data / "brisko.db");  // a folder where the database file belongs
  RunningHost h(site, {}, std::nullopt, data);
  ASSERT_FALSE(h.token.empty());
  EXPECT_EQ(h.call(R"({"op":"checkVault"})").body, R"({"ok":false,"error":"The vault is not available in this mode."})");
  // Operations that need no vault go on working, so a database that cannot be opened does not stop
  // the start.
  EXPECT_EQ(h.call(R"({"op":"round2","args":[1.005]})").body, R"({"ok":true,"result":1.01})");
  EXPECT_NE(h.log().find("] device storage not opened: "), std::string::npos) << h.log();
  fs::remove_all(data);
}

TEST_F(HostProgram, TheLogShowsTheStartUpRoadInOrderAndNeverTheKey) {
  RunningHost h(site);
  ASSERT_FALSE(h.token.empty());
  ASSERT_EQ(h.call(R"({"op":"round2","args":[1]})").status, 200);
  // The last expected line is written on the way out, so the program is stopped and awaited before
  // the log is read.
  h.process->signal(SIGTERM);
  EXPECT_EQ(h.process->waitExit(), 0);

  const std::string log = h.log();
  const std::string port = std::to_string(h.port);
  // The comparison below is for equality of the whole list: an added, missing or moved log line
  // fails the test, so a change to the start-up messages has to be made here as well.
  const std::vector<std::string> road = {
      "webview args: --disable-features=ThirdPartyStoragePartitioning,StorageKey",
      "starting",
      "http server listening on 127.0.0.1:" + port,
      "listener ready=true; running without a window",
      "exiting",
  };
  std::istringstream lines(log);
  std::vector<std::string> messages;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(std::regex_match(line, std::regex(R"(\[\d+\] .*)"))) << line;
    // The cut is after the first closing bracket and space, which drops the number that differs
    // from run to run.
    messages.push_back(line.substr(line.find("] ") + 2));
  }
  EXPECT_EQ(messages, road) << log;
  EXPECT_EQ(log.find(h.token), std::string::npos);
  // Even the word is absent, so the address line with its fragment cannot have been logged in
  // another form.
  EXPECT_EQ(log.find("token"), std::string::npos);
}

TEST_F(HostProgram, TheFlagsVariableIsExtendedAndLogged) {
  const std::string ours = "--disable-features=ThirdPartyStoragePartitioning,StorageKey";
  const struct {
    std::string value, logged;
  } cases[] = {
      {"   ", ours},
      {"--enable-features=Foo", "--enable-features=Foo " + ours},
  };
  for (const auto& c : cases) {
    // The flags are worked out at the start, so each value needs a host of its own. The variable
    // is set for the child and not for the test.
    RunningHost h(site, {{"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", c.value}});
    ASSERT_FALSE(h.token.empty());
    // The text is framed by the bracket before it and the line end after it, so stray flags or
    // spaces would not match.
    EXPECT_NE(h.log().find("] webview args: " + c.logged + "\n"), std::string::npos) << h.log();
  }
}

TEST_F(HostProgram, ASecondStartOnTheSameDataFolderHandsOverAndLeavesEverythingAlone) {
  RunningHost first(site);
  ASSERT_FALSE(first.token.empty());
  const std::string logBefore = first.log();

  // The port is a different one, so the shared data folder is all that links this start to the
  // first.
  ChildProcess second({BRISKO_BINARY, "--headless", "--port", std::to_string(freePort()), "--data-dir",
                       first.dataDir.string()},
                      {{"TANDORA_STATIC_DIR", site.string()}});
  // Handing over counts as success, so the code is 0 and not an error.
  EXPECT_EQ(second.waitExit(5s), 0);
  EXPECT_EQ(second.readLine(100ms), std::nullopt);  // no address: it serves nothing
  EXPECT_NE(second.errorText().find("already running"), std::string::npos);
  EXPECT_EQ(first.log(), logBefore);                 // the log is not touched
  // A timeout of zero makes one check and returns nothing for a child that is still running.
  EXPECT_EQ(first.process->waitExit(0ms), std::nullopt);
  EXPECT_EQ(first.get("/staff").body, "STAFF PAGE");  // the first still serves

  // Another data folder is another business setup: it runs beside the first.
  RunningHost other(site);
  EXPECT_FALSE(other.token.empty());
}

TEST_F(HostProgram, AStaleCopyOnThePortIsAskedToEndAndThePortIsTaken) {
  RunningHost stale(site);
  ASSERT_FALSE(stale.token.empty());
  // With another data folder the single-instance rule does not apply, so the start goes on until
  // it finds the port taken.
  RunningHost fresh(site, {}, stale.port);  // another data folder, the same port
  ASSERT_FALSE(fresh.token.empty()) << fresh.process->errorText(1s);
  EXPECT_NE(fresh.log().find("freed port " + std::to_string(stale.port) + " from stale pid " +
                             std::to_string(stale.process->pid()) + "\n"),
            std::string::npos)
      << fresh.log();
  // Code 0 tells that the old copy handled the request to end. One ended by an unhandled SIGTERM
  // would show 128 + 15 = 143.
  EXPECT_EQ(stale.process->waitExit(5s), 0);  // it ended on its own, logging as it went
  EXPECT_NE(stale.log().find("] exiting\n"), std::string::npos);
  const Reply r = fresh.call(R"({"op":"round2","args":[0.125]})");
  // 0.125 is exact as a double, so this is a true tie, and it goes up to 0.13 and not to the even
  // 0.12.
  EXPECT_EQ(r.body, R"({"ok":true,"result":0.13})");
}

TEST_F(HostProgram, AnotherProgramOnThePortIsLeftAloneAndTheFailureIsLogged) {
  // The holder runs as the same user, so it is spared for being another program and not for lack
  // of rights.
  ChildProcess other({"/usr/bin/perl", "-MIO::Socket::INET", "-e",
                      "$s = IO::Socket::INET->new(Listen => 5, LocalAddr => '127.0.0.1', LocalPort => 0, "
                      "Proto => 'tcp') or die; $| = 1; print $s->sockport, qq(\\n); sleep 60"});
  const auto portLine = other.readLine();
  ASSERT_TRUE(portLine.has_value());
  const uint16_t port = static_cast<uint16_t>(std::stoi(*portLine));

  RunningHost h(site, {}, port);
  EXPECT_EQ(h.addressLine, "");
  // Without its port the program gives up with code 1 and does not move to another port.
  EXPECT_EQ(h.process->waitExit(), 1);
  EXPECT_NE(h.process->errorText().find("could not start its local server"), std::string::npos);
  EXPECT_EQ(other.waitExit(0ms), std::nullopt);  // still alive
  const std::string log = h.log();
  const std::string p = std::to_string(port);
  EXPECT_NE(log.find("port " + p + " is held by another program (pid " + std::to_string(other.pid()) +
                     "); leaving it alone\n"),
            std::string::npos)
      << log;
  // The part after the dash is the system's text for the failed bind.
  EXPECT_NE(log.find("http server failed to bind :" + p + " - Address already in use\n"), std::string::npos) << log;
  EXPECT_NE(log.find("listener ready=false; running without a window\n"), std::string::npos) << log;
  // The message about a freed port must not appear, as nothing was stopped.
  EXPECT_EQ(log.find("freed port"), std::string::npos);
}

TEST_F(HostProgram, WithoutADisplayTheProgramRunsHeadlessByItselfAndSaysSo) {
  const uint16_t port = freePort();
  const fs::path data = makeTempDir("brisko-data");
  // The --headless option is left out, and both display variables are removed from the child, so
  // the result is the same on a desktop and on a server.
  ChildProcess p({BRISKO_BINARY, "--port", std::to_string(port), "--data-dir", data.string()},
                 {{"TANDORA_STATIC_DIR", site.string()}}, {"DISPLAY", "WAYLAND_DISPLAY"});
  const auto line = p.readLine();
  ASSERT_TRUE(line.has_value()) << p.errorText(1s);
  EXPECT_EQ(line->rfind("http://localhost:" + std::to_string(port) + "/#token=", 0), 0u);
  // The program is still running and holds the pipe open, so the wait is kept to 300 ms.
  EXPECT_NE(p.errorText(300ms).find("No display was found, so Brisko runs without a window."), std::string::npos);
  EXPECT_TRUE(waitForText(data / "tandora.log", "no display found; running without a window"));
  p.signal(SIGINT);
  // SIGINT leads to the same orderly end as SIGTERM does in the other tests.
  EXPECT_EQ(p.waitExit(), 0);
  EXPECT_TRUE(waitForText(data / "tandora.log", "] exiting\n"));
  fs::remove_all(data);
}

TEST(HostCommandLineProgram, BadOptionsStopWithASentenceAndTheCallCommandStillWorks) {
  ChildProcess bad({BRISKO_BINARY, "--port", "seventy"});
  // Bad options end with 2, which keeps them apart from the 1 of a start that failed.
  EXPECT_EQ(bad.waitExit(), 2);
  EXPECT_NE(bad.errorText().find("The port must be a whole number from 1 to 65535, not \"seventy\"."),
            std::string::npos);

  ChildProcess call({BRISKO_BINARY, "call", "round2", "[1.005]"});
  // The command prints the bare result, without the ok and result object that the bridge puts
  // around it.
  EXPECT_EQ(call.readLine(), "1.01");
  EXPECT_EQ(call.waitExit(), 0);
  ChildProcess unknown({BRISKO_BINARY, "call", "noSuchThing", "[]"});
  EXPECT_EQ(unknown.waitExit(), 2);
  EXPECT_NE(unknown.errorText().find("There is no operation named"), std::string::npos);
}

// The search for the front end next to the program, with a copy of the
// program placed in a folder tree of the test's making.
class StaticSearchProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    base = makeTempDir("brisko-tree");
    // Seen from bin, l1 is the first parent and l4 the fourth, so the folder names count the steps
    // of the search.
    bin = base / "l4" / "l3" / "l2" / "l1" / "bin";
    fs::create_directories(bin);
    std::error_code ec;
    // The search begins at the program's own location, so the file has to stand in this tree. A
    // hard link does that without copying, but it cannot cross file systems, and then a copy is
    // made.
    fs::create_hard_link(BRISKO_BINARY, bin / "brisko", ec);
    if (ec) fs::copy_file(BRISKO_BINARY, bin / "brisko");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  // Starts the copy; the first line of its output (empty when none) and the data folder.
  std::pair<std::string, fs::path> start(std::map<std::string, std::string> env, std::unique_ptr<ChildProcess>& out) {
    // Each start gets a new folder, data1, data2 and so on, so an earlier copy does not count as
    // already running.
    const fs::path data = base / ("data" + std::to_string(++runs));
    // The new child is started before the assignment ends the one held in out, so two copies
    // overlap for a moment. Their separate folders and ports keep them from meeting.
    out = std::make_unique<ChildProcess>(std::vector<std::string>{(bin / "brisko").string(), "--headless", "--port",
                                                                  std::to_string(freePort()), "--data-dir",
                                                                  data.string()},
                                         env, std::vector<std::string>{"TANDORA_STATIC_DIR"});
    // An empty string stands for both a program that ended without an address and one that was
    // silent for 5 seconds.
    return {out->readLine(5s).value_or(""), data};
  }
  std::string fetchRoot(const std::string& line) {
    const auto colon = line.find(':', 7);
    // stoi stops at the slash after the digits, so the rest of the line does no harm.
    const uint16_t port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
    return roundTrip(port, requestText("GET", "/", "localhost:" + std::to_string(port))).body;
  }
  fs::path base, bin;
  int runs = 0;
};

TEST_F(StaticSearchProgram, PrefersResourcesOutAndReachesTheThirdParentButNotTheFourth) {
  std::unique_ptr<ChildProcess> p;
  // The order of the steps matters: each one adds a place that ranks higher and leaves the earlier
  // ones standing, so a start shows which place wins over those already there.
  writeFile(base / "l4" / "out" / "index.html", "FOURTH PARENT");
  auto [none, data] = start({}, p);
  EXPECT_EQ(none, "");
  // The fourth parent is out of reach, so nothing is found and the program ends with 1.
  EXPECT_EQ(p->waitExit(), 1);
  EXPECT_NE(p->errorText().find("Tandora: the app files are missing from this install.\n"), std::string::npos);
  const std::string log = readFile(data / "tandora.log");
  EXPECT_NE(log.find("] FATAL: static export not found next to the binary\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] listener ready=false; running without a window\n"), std::string::npos) << log;
  // Without files to serve, the server is not started at all.
  EXPECT_EQ(log.find("http server listening"), std::string::npos) << log;

  writeFile(base / "l4" / "l3" / "out" / "index.html", "THIRD PARENT");
  auto [third, d2] = start({}, p);
  ASSERT_NE(third, "");
  EXPECT_EQ(fetchRoot(third), "THIRD PARENT");

  writeFile(bin / "out" / "index.html", "OUT");
  // Both folders exist before the next start, so the text served tells which of the two is
  // preferred.
  writeFile(bin / "resources" / "out" / "index.html", "RESOURCES OUT");
  auto [both, d3] = start({}, p);
  ASSERT_NE(both, "");
  EXPECT_EQ(fetchRoot(both), "RESOURCES OUT");

  // An override without an index.html is ignored; one with it wins.
  fs::create_directories(base / "empty");
  auto [ignored, d4] = start({{"TANDORA_STATIC_DIR", (base / "empty").string()}}, p);
  ASSERT_NE(ignored, "");
  EXPECT_EQ(fetchRoot(ignored), "RESOURCES OUT");
  // This folder has its index.html, so it wins although resources/out is still in place.
  writeFile(base / "custom" / "index.html", "CUSTOM");
  auto [custom, d5] = start({{"TANDORA_STATIC_DIR", (base / "custom").string()}}, p);
  ASSERT_NE(custom, "");
  EXPECT_EQ(fetchRoot(custom), "CUSTOM");
}

}  // namespace
}  // namespace brisko
