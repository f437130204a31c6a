// The real program killed at random moments of a stream of item edits: right
// after an answer, while an edit is in flight, and while a save is writing
// the business. After every kill the program starts again, the PIN opens the
// business, every edit the bridge answered is there, nothing never sent is
// there, and an edit in flight at the kill is there whole or not at all: its
// item and its activity line together. The run prints its seed;
// BRISKO_KILL_SEED=<seed> runs the same kill moments again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "core/json.hpp"
#include "program_on_folder.hpp"

namespace brisko {
namespace {

using namespace testing;  // RunningHost and the HTTP helpers
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 100;
constexpr const char* kPin = "482913";

milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// What the business holds of the test's edits: its items in list order with
// the members the edits set, and how many activity lines the edits left.
struct Item {
  std::string name;
  double price = 0, stock = 0;
  size_t moves = 0;  // entries in the item's stock log
  bool operator==(const Item&) const = default;
};
struct Expected {
  std::vector<Item> items;
  size_t activityLines = 0;
  bool operator==(const Expected&) const = default;

  Item* find(const std::string& name) {
    auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.name == name; });
    return it == items.end() ? nullptr : &*it;
  }
};

std::ostream& operator<<(std::ostream& out, const Expected& e) {
  out << e.activityLines << " activity lines;";
  for (const Item& i : e.items) out << " [" << i.name << " price " << i.price << " stock " << i.stock << " moves " << i.moves << "]";
  return out;
}

// One edit of the stream: its call, and what the business holds once it went through.
struct Edit {
  enum Kind { Add, Price, Stock, Delete } kind;
  std::string name;  // of the item it adds or touches
  double value = 0;  // the new price or stock
  std::string op;
  Json args;

  Expected appliedTo(Expected e) const {
    ++e.activityLines;
    if (kind == Add) {
      e.items.push_back({name, value, 0, 0});
      return e;
    }
    Item* item = e.find(name);
    if (kind == Price) item->price = value;
    if (kind == Stock) item->stock = value, ++item->moves;
    if (kind == Delete) std::erase_if(e.items, [&](const Item& i) { return i.name == name; });
    return e;
  }
};

// What became of a call when the program was killed around it.
enum class Sent { Answered, InFlight, Never };

// The business as one start of the program reads it back.
struct Read {
  Expected expected;
  std::map<std::string, std::string> ids;      // item name → id
  std::map<std::string, std::string> records;  // item name → the item's whole record as text
  std::vector<std::string> activity;           // the activity log's lines as text, newest first
};

// One start of the program on the data folder, called as the page calls it.
struct Program : ProgramOnFolder {
  using ProgramOnFolder::ProgramOnFolder;

  std::string request(const std::string& op, const Json& args) const {
    return requestText("POST", "/api/call", host.host(),
                       {"Authorization: Bearer " + host.token, "Content-Type: application/json"}, callBody(op, args));
  }

  // A call that a kill may cut short: whether it was answered (a refusal
  // fails the test), in flight, or never reached the program.
  Sent send(const std::string& op, const Json& args) {
    const int fd = connectTo(host.port);
    if (fd < 0) return Sent::Never;
    const std::string request = this->request(op, args);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      ::close(fd);
      return Sent::InFlight;
    }
    std::string raw;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
    ::close(fd);
    const Reply reply = parseReply(raw);
    auto answer = parseJson(reply.body);
    if (reply.status == 0 || !answer.ok()) return Sent::InFlight;
    EXPECT_EQ(answer.value().value("ok", false), true) << op << " " << args.dump() << " answered " << reply.body;
    return Sent::Answered;
  }

  // Sends a call without waiting for its answer; the program is killed
  // before it comes, or soon after.
  void sendAndLeave(const std::string& op, const Json& args) {
    left_ = connectTo(host.port);
    ASSERT_GE(left_, 0);
    const std::string request = this->request(op, args);
    (void)!::send(left_, request.data(), request.size(), MSG_NOSIGNAL);
  }

  // Whether the call left was answered before the kill (call once the program is gone).
  bool answerOfLeft() {
    std::string raw;
    char buf[4096];
    for (ssize_t n; (n = ::recv(left_, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
    return parseReply(raw).status == 200;
  }

  void kill() {
    host.process->signal(SIGKILL);
    EXPECT_EQ(host.process->waitExit(), 128 + SIGKILL);
    if (left_ >= 0) ::close(left_);
    left_ = -1;
  }

  // Opens the business with the PIN and reads what the edits left in it.
  Read open() {
    call("checkVault");
    EXPECT_EQ(call("unlock", {kPin}), true) << "the PIN no longer opens the business";
    const Json data = call("businessSnapshot");
    Read r;
    for (const Json& p : data.value("products", Json::array())) {
      const std::string name = textField(p, "name");
      const Json* log = field(p, "stockLog");
      r.expected.items.push_back({name, p.value("price", 0.0), p.value("stock", 0.0), log && log->is_array() ? log->size() : 0});
      r.ids[name] = textField(p, "id");
      r.records[name] = toJsonText(p);
    }
    for (const Json& line : data.value("auditLogs", Json::array())) {
      if (textField(line, "module") == "inventory") ++r.expected.activityLines;
      r.activity.push_back(toJsonText(line));
    }
    return r;
  }

 private:
  int left_ = -1;
};

// The next edit of the stream: mostly price and stock changes of items
// there are, some new items, now and then one removed.
Edit nextEdit(std::mt19937_64& random, const Expected& now, const std::map<std::string, std::string>& ids, int& made) {
  ++made;
  const int roll = std::uniform_int_distribution<int>(0, 99)(random);
  if (now.items.empty() || roll < 25) {
    const std::string name = "Item " + std::to_string(made);
    const double price = 10 + made;
    return {Edit::Add, name, price, "addProduct", Json::array({{{"name", name}, {"price", price}}})};
  }
  const Item& item = now.items[std::uniform_int_distribution<size_t>(0, now.items.size() - 1)(random)];
  const auto id = ids.find(item.name);
  if (id == ids.end()) {
    // Added in this run: its id is learnt when the business is read again.
    return nextEdit(random, Expected{}, ids, made);
  }
  if (roll < 30 && now.items.size() > 3) return {Edit::Delete, item.name, 0, "deleteProduct", Json::array({id->second})};
  if (roll < 65) {
    const double price = 1000 + made;
    return {Edit::Price, item.name, price, "updateProduct", Json::array({id->second, {{"price", price}}})};
  }
  const double stock = item.stock + 1 + made % 7;
  return {Edit::Stock, item.name, stock, "updateProduct", Json::array({id->second, {{"stock", stock}}})};
}

// How a round ends.
enum class Kill {
  AfterAnswer,  // right after the last edit's answer
  MidStream,    // at a random moment of the stream, often with an edit in flight
  DuringSave,   // at a random moment of a save that edits go on beside
};
const char* nameOf(Kill k) {
  return k == Kill::AfterAnswer ? "after an answer" : k == Kill::MidStream ? "mid-stream" : "during a save";
}

// What a round sent: the edits answered, in order, and the one in flight at the kill.
struct Stream {
  std::vector<Edit> answered;
  std::optional<Edit> inFlight;
};

// Sends `count` more edits one after another, `gap` apart, until one is cut
// short by a kill; `answers` counts those answered, for a killer to follow.
void runEdits(Program& p, std::mt19937_64& random, const Read& opened, int count, int& made,
              std::atomic<int>& answers, Stream& s, milliseconds gap = {}) {
  Expected now = opened.expected;
  for (const Edit& e : s.answered) now = e.appliedTo(now);
  for (int i = 0; i < count && !s.inFlight; ++i) {
    if (i > 0) std::this_thread::sleep_for(gap);
    Edit e = nextEdit(random, now, opened.ids, made);
    const Sent sent = p.send(e.op, e.args);
    if (sent == Sent::Never) break;
    if (sent == Sent::InFlight) {
      s.inFlight = std::move(e);
      break;
    }
    now = e.appliedTo(now);
    s.answered.push_back(std::move(e));
    ++answers;
  }
}

// Records of items no edit touched, and the activity lines that were
// there, read back exactly as they were before the kill.
void expectUntouchedAsBefore(const Read& before, const Read& after, const Stream& s) {
  std::set<std::string> touched;
  for (const Edit& e : s.answered) touched.insert(e.name);
  if (s.inFlight) touched.insert(s.inFlight->name);
  for (const auto& [name, text] : before.records) {
    if (touched.count(name)) continue;
    EXPECT_EQ(after.records.count(name) ? after.records.at(name) : "(gone)", text) << name;
  }
  ASSERT_GE(after.activity.size(), before.activity.size());
  EXPECT_TRUE(std::equal(before.activity.begin(), before.activity.end(),
                         after.activity.end() - static_cast<long>(before.activity.size())))
      << "the activity lines before the kill changed";
}

// How long the moments a kill may fall in last on this machine, measured
// on a start like those of the rounds.
struct Spans {
  milliseconds firstEdit{};  // the first edit after unlock, which takes longest
  milliseconds edit{};       // each one after it
  milliseconds save{};       // a save, from the call to its answer
};

// Where the kills fell, for the log of the run.
struct Tally {
  int rounds[3] = {};
  int inFlight = 0, inFlightLanded = 0, savesCut = 0;
};

// One run of the test: the business on disk, the random source, and what
// the rounds have learnt.
struct KillRun {
  std::mt19937_64 random;
  Folder site{makeTempDir("brisko-site")}, data{makeTempDir("brisko-data")};
  int made = 0;  // edits made so far, for names and values no earlier edit had
  Spans spans;
  Tally tally;

  explicit KillRun(uint64_t seed) : random(seed) {
    writeFile(site.path / "index.html", "<!doctype html><title>Brisko</title>");
  }

  Json newItem() { return Json::array({{{"name", "Item " + std::to_string(++made)}, {"price", 10 + made}}}); }

  void makeBusiness() {
    Program p(site.path, data.path);
    ASSERT_FALSE(p.host.token.empty());
    p.call("checkVault");
    p.call("setupPin", {kPin, {{"name", "Journal Stores"}}});
    // A payment QR image of a megabyte makes the record a few megabytes,
    // written in parts, so a save lasts long enough for kills to fall in it.
    p.call("setBusiness", {{{"qrImage", "data:image/png;base64," + std::string(1 << 20, 'Q')}}});
    for (int i = 0; i < 3; ++i) p.call("addProduct", newItem());
    ASSERT_EQ(p.call("flushSave"), true);
  }

  void measureSpans() {
    Program p(site.path, data.path);
    ASSERT_FALSE(p.host.token.empty());
    (void)p.open();
    auto start = Clock::now();
    p.call("addProduct", newItem());
    spans.firstEdit = since(start);
    start = Clock::now();
    for (int i = 0; i < 4; ++i) p.call("addProduct", newItem());
    spans.edit = std::max(milliseconds(1), since(start) / 4);
    start = Clock::now();
    ASSERT_EQ(p.call("flushSave"), true);
    spans.save = since(start);
    std::cout << "the first edit after unlock takes " << spans.firstEdit.count() << " ms, the next "
              << spans.edit.count() << " ms each, a save " << spans.save.count() << " ms" << std::endl;
  }

  // The business read back after a kill holds the answered edits and
  // perhaps the one in flight, and nothing else changed.
  void check(const Read& before, const Stream& stream, const Read& after) {
    Expected answered = before.expected;
    for (const Edit& e : stream.answered) answered = e.appliedTo(answered);
    const bool asAnswered = after.expected == answered;
    const bool withInFlight = stream.inFlight && after.expected == stream.inFlight->appliedTo(answered);
    EXPECT_TRUE(asAnswered || withInFlight) << "read back: " << after.expected << "\nanswered: " << answered;
    expectUntouchedAsBefore(before, after, stream);
    tally.inFlight += stream.inFlight ? 1 : 0;
    tally.inFlightLanded += withInFlight ? 1 : 0;
  }

  // Sends a few edits to the program and kills it the way `kill` says.
  Stream editAndKill(Program& p, Kill kill, const Read& opened) {
    ++tally.rounds[static_cast<int>(kill)];
    // At most 8 edits a round (9 during a save) keep the whole run below the
    // activity log's 1,000 lines, so no line of it is dropped.
    const int count = std::uniform_int_distribution<int>(1, 8)(random);
    std::atomic<int> answers = 0;
    Stream stream;
    if (kill == Kill::AfterAnswer) {
      runEdits(p, random, opened, count, made, answers, stream);
      p.kill();
      return stream;
    }
    if (kill == Kill::MidStream) {
      // At a random moment of a random edit: the killer waits for the
      // answers before it, then for a moment within the edit's usual time.
      const int before = std::uniform_int_distribution<int>(0, count - 1)(random);
      const auto span = std::chrono::duration_cast<std::chrono::microseconds>(before ? spans.edit : spans.firstEdit);
      const std::chrono::microseconds at{std::uniform_int_distribution<int64_t>(0, span.count() * 5 / 4)(random)};
      std::thread killer([&p, &answers, before, at] {
        while (answers < before) std::this_thread::yield();
        std::this_thread::sleep_for(at);
        p.host.process->signal(SIGKILL);
      });
      runEdits(p, random, opened, count, made, answers, stream);
      killer.join();
      p.kill();
      return stream;
    }
    // During a save: anywhere from the save's call to a while after its
    // answer, with edits spread over the save beside it (after the first
    // edit, which takes longest).
    runEdits(p, random, opened, 1, made, answers, stream);
    p.sendAndLeave("flushSave", Json::array());
    const milliseconds at{std::uniform_int_distribution<int64_t>(0, spans.save.count() * 3 / 2)(random)};
    std::thread killer([&p, at] {
      std::this_thread::sleep_for(at);
      p.host.process->signal(SIGKILL);
    });
    runEdits(p, random, opened, count, made, answers, stream, spans.save / count);
    killer.join();
    tally.savesCut += p.answerOfLeft() ? 0 : 1;
    p.kill();
    return stream;
  }
};

std::string describe(int round, const Stream& s) {
  if (round == 0) return "the first start";
  return "after round " + std::to_string(round - 1) + ", killed " + nameOf(static_cast<Kill>((round - 1) % 3)) +
         ", " + std::to_string(s.answered.size()) + " edits answered" + (s.inFlight ? ", one in flight" : "");
}

TEST(JournalKill, EveryAnsweredEditSurvivesAKillAndAnEditInFlightLandsWholeOrNotAtAll) {
  const uint64_t seed = killSeed();
  std::cout << "BRISKO_KILL_SEED=" << seed << std::endl;
  SCOPED_TRACE("BRISKO_KILL_SEED=" + std::to_string(seed));
  KillRun run(seed);
  run.makeBusiness();
  run.measureSpans();
  ASSERT_FALSE(::testing::Test::HasFailure());

  std::optional<Read> last;  // as the previous start read it
  Stream stream;             // what the previous start was sent before its kill
  for (int round = 0; round <= kRounds; ++round) {
    SCOPED_TRACE(describe(round, stream));
    Program p(run.site.path, run.data.path);
    ASSERT_FALSE(p.host.token.empty());
    const Read opened = p.open();
    if (last) run.check(*last, stream, opened);
    if (::testing::Test::HasFailure() || round == kRounds) break;
    last = opened;
    stream = run.editAndKill(p, static_cast<Kill>(round % 3), opened);
  }
  const Tally& t = run.tally;
  std::cout << "killed " << t.rounds[0] << " times after an answer, " << t.rounds[1] << " mid-stream, " << t.rounds[2]
            << " during a save (" << t.savesCut << " before it answered); " << t.inFlight << " edits were in flight ("
            << t.inFlightLanded << " of them landed)" << std::endl;
}

}  // namespace
}  // namespace brisko
