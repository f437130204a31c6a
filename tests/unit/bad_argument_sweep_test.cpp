// Every registered operation called as the owner, on a real device database,
// with a table of bad arguments: wrong kinds, missing, null, NaN and infinite
// numbers, 1e308, 10 MB of text, nesting at and over the call limit,
// right-to-left overrides and NUL characters, in every argument and in every
// member of an argument that is a record. Whatever each answers, none
// crashes or hangs, and whenever an operation's batch changed the business,
// it is saved, the program starts again on the same file, and the owner's
// PIN opens the same business with the same data.
//
// Restarts cost one key derivation each, so only a batch that changed the
// business (some field of it, or which business is open) is followed by one:
// a batch that was refused throughout left the business as the previous
// check saw it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "bridge/registry.hpp"
#include "core/lists.hpp"
#include "core/session.hpp"
#include "device_fixture.hpp"
#include "shape_sample.hpp"
#include "vault_device.hpp"

namespace brisko {
namespace {

constexpr const char* kPin = "482913";

Json nestedLists(int depth) {
  Json v = "deep";
  for (int i = 0; i < depth; ++i) v = Json::array({std::move(v)});
  return v;
}

Json nestedObjects(int depth) {
  Json v = "deep";
  for (int i = 0; i < depth; ++i) v = Json{{"a", std::move(v)}};
  return v;
}

struct BadValue {
  const char* what;
  Json value;
};

// The table: each is sent in place of one argument, and of one member of a
// record argument. `room`: how deep a value may nest where it is sent
// before the call as a whole nests deeper than the call limit.
std::vector<BadValue> makeBadValues(int room) {
  return {
      {"null", nullptr},
      {"true", true},
      {"a number", 12},
      {"a word", "abc"},
      {"an empty object", Json::object()},
      {"an empty list", Json::array()},
      {"a negative number", -10},
      {"NaN", NAN},
      {"Infinity", INFINITY},
      {"-Infinity", -INFINITY},
      {"1e308", 1e308},
      {"-1e308", -1e308},
      {"10 MB of text", std::string(10'000'000, 'x')},
      {"lists nested to the limit", nestedLists(room)},
      {"objects nested to the limit", nestedObjects(room)},
      {"lists nested over the limit", nestedLists(room + 1)},
      {"a right-to-left override", "\u202Egnp.exe"},
      {"NUL characters", std::string("a\0b\0", 4)},
  };
}

// The call's own list is one level.
const std::vector<BadValue>& argumentValues() {
  static const std::vector<BadValue> values = makeBadValues(kMaxCallNesting);
  return values;
}
const std::vector<BadValue>& memberValues() {
  static const std::vector<BadValue> values = makeBadValues(kMaxCallNesting - 1);
  return values;
}

Json sample(const Shape& shape) { return testing::sampleOf(shape, "sweep"); }

struct Call {
  std::string what;
  Json args;
};

// The batch of one operation: nothing at all; every argument left out (and
// those after it) or replaced by each bad value; every member of a record
// argument set to each bad value; one argument too many.
std::vector<Call> batchFor(const Operation& op, const Json& well) {
  std::vector<Call> calls = {{"no arguments", Json::array()}};
  for (size_t i = 0; i < op.params.size(); ++i) {
    const std::string at = "argument " + std::to_string(i + 1) + " (" + op.params[i].name + ")";
    Json missing = well;
    missing.erase(missing.begin() + static_cast<long>(i), missing.end());
    calls.push_back({at + " missing", std::move(missing)});
    for (const BadValue& bad : argumentValues()) {
      Json args = well;
      args[i] = bad.value;
      calls.push_back({at + " as " + bad.what, std::move(args)});
    }
    const Shape& shape = op.params[i].shape.resolved();
    if (shape.kind() != Shape::Kind::Object) continue;
    for (const Member& m : shape.members())
      for (const BadValue& bad : memberValues()) {
        Json args = well;
        args[i][m.name] = bad.value;
        calls.push_back({at + "." + m.name + " as " + bad.what, std::move(args)});
      }
  }
  Json extra = well;
  extra.push_back(std::string(10'000'000, 'x'));
  calls.push_back({"one argument too many", std::move(extra)});
  return calls;
}

// Whether the business open after a batch differs from the one before it.
bool businessChanged(const State& before, const State& after) {
  if (before.value("activeBizId") != after.value("activeBizId")) return true;
  for (const BusinessField& f : businessFields())
    if (f.stored && !before.get(f.name).sameAs(after.get(f.name))) return true;
  return false;
}

// Where two snapshots first differ, with a little of each around it.
std::string firstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const size_t from = i > 60 ? i - 60 : 0;
  return "at " + std::to_string(i) + ": saved …" + a.substr(from, 160) + "… read back …" + b.substr(from, 160) + "…";
}

struct BadArgumentSweep : FolderTest {
  std::filesystem::path file = dir / "brisko.db";
  std::unique_ptr<VaultDevice> device;
  std::string pin = kPin;
  std::string itemId;

  void SetUp() override {
    FolderTest::SetUp();
    // Files the page asks to keep go to the test's own folder.
    ::setenv("BRISKO_DOWNLOADS_DIR", (dir / "Downloads").c_str(), 1);
    device = std::make_unique<VaultDevice>(file);
    ASSERT_TRUE(device->vault->setupPin(kPin, {{"name", "Sweep Traders"}}).ok());
    OpContext ctx{device->store, device->vault.get(), device->storage.get()};
    itemId = operations().call(ctx, "addProduct", {{{"name", "Rice"}, {"price", 50}, {"stock", 5}}}).value().get<std::string>();
    addRecord(device->store, "expenses", "exp", {{"amount", 50}, {"category", "Tea"}});
    ASSERT_TRUE(device->store.flushSave());
  }
  void TearDown() override {
    device.reset();
    ::unsetenv("BRISKO_DOWNLOADS_DIR");
    FolderTest::TearDown();
  }

  // The operation's well-formed arguments; an item operation gets the stored item.
  Json wellFormed(const Operation& op) const {
    Json args = Json::array();
    for (const ParamSpec& p : op.params)
      args.push_back(op.area == "inventory" && p.name == "id" ? Json(itemId) : sample(p.shape));
    return args;
  }

  // Calls as the page does (the command line for its own operations) and
  // waits out any pause, as the timers of the running program would.
  Result<Json> call(const Operation& op, const Json& args) {
    OpContext ctx{device->store, device->vault.get(), device->storage.get()};
    if (op.policy.onlyFrom() == Caller::CommandLine) ctx.caller = Caller::CommandLine;
    std::optional<Result<Json>> answer;
    operations().callAsync(ctx, op.name, args, [&](Result<Json> r) { answer = std::move(r); });
    for (int i = 0; i < 100 && !answer; ++i) device->timers.advance(100);
    return answer.value_or(Error{"no answer"});
  }

  // Some operations lock, leave the business or change the owner's secret:
  // back to the owner with the business open for the next call.
  void reopen(const Operation& op, const Json& args, const Result<Json>& answer) {
    if (op.name == "changeOwnerPin" && answer.ok() && answer.value() == true) pin = args[0].get<std::string>();
    if (businessOpen(device->state()) && isOwnerSession(device->state())) return;
    if (!device->locked()) {
      ASSERT_TRUE(device->vault->lock().ok()) << "after " << op.name;
    }
    ASSERT_TRUE(device->vault->unlock(pin).opened()) << "after " << op.name;
    ASSERT_TRUE(businessOpen(device->state())) << "after " << op.name;
  }

  // Saves, starts again on the same file and opens the business with the PIN.
  void restartAndCompare(const Operation& op) {
    ASSERT_TRUE(device->store.flushSave()) << op.name;
    const Json active = toJson(device->state().value("activeBizId"));
    const std::string saved = businessSnapshot(device->state());
    device = std::make_unique<VaultDevice>(file);
    ASSERT_TRUE(device->vault->unlock(pin).opened()) << "the business does not open again after " << op.name;
    EXPECT_EQ(device->state().value("activeBizId"), active) << op.name;
    const std::string readBack = businessSnapshot(device->state());
    EXPECT_TRUE(readBack == saved) << op.name << " " << firstDifference(saved, readBack);
  }
};

TEST_F(BadArgumentSweep, NoOperationCrashesHangsOrKeepsTheBusinessFromOpeningAgain) {
  size_t calls = 0, restarts = 0;
  for (const Operation* op : operations().all()) {
    const State before = device->state();
    for (const Call& c : batchFor(*op, wellFormed(*op))) {
      const Result<Json> answer = call(*op, c.args);
      ++calls;
      if (!answer.ok()) {
        EXPECT_NE(answer.error(), "no answer") << op->name << " with " << c.what << " never answered";
        EXPECT_EQ(answer.error().find("does not match its contract"), std::string::npos)
            << op->name << " with " << c.what << ": " << answer.error().substr(0, 300);
      }
      reopen(*op, c.args, answer);
      if (HasFatalFailure()) return;
    }
    if (!businessChanged(before, device->state())) continue;
    restartAndCompare(*op);
    ++restarts;
    if (HasFatalFailure()) return;
  }
  RecordProperty("calls", static_cast<int>(calls));
  RecordProperty("restarts", static_cast<int>(restarts));
}

}  // namespace
}  // namespace brisko
