#pragma once
// The operation registry: every operation under its name, declared once with
// its arguments, answer and policy (see Registry::op). The command line
// (`brisko call`) and the window's bridge (/api/call) both dispatch through
// it, and the page's contract is written from it.
//
// Thread: the registry is built once at start and read-only afterwards; calls
// run on the core thread, one at a time.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/policy.hpp"
#include "bridge/shape.hpp"
#include "bridge/typed.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "core/undo_reversal.hpp"

namespace brisko {

class DeviceStorage;
class Store;
class Vault;
class WebFetcher;

// What an operation may reach besides its arguments.
struct OpContext {
  Store& store;
  Vault* vault = nullptr;            // absent where no device storage is open
  DeviceStorage* storage = nullptr;  // the device database, when open
  WebFetcher* web = nullptr;         // public web services, when the program has a network loop
  Caller caller = Caller::Page;      // who is calling: the page or `brisko call`
};

// Thrown by Args when an argument has the wrong shape; the registry turns it
// into an Error result, so no exception leaves a call.
struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The positional arguments of one call, read the way the JavaScript callers
// pass them: a missing argument is undefined, numbers coerce like Number().
class Args {
 public:
  Args(std::string_view op, const Json& list) : op_(op), list_(list) {}

  size_t size() const { return list_.size(); }
  bool has(size_t i) const { return i < list_.size(); }
  // The raw value; a missing argument reads as null.
  const Json& at(size_t i) const;
  // Number(x); a missing argument is NaN.
  double number(size_t i) const;
  // Text: strings as they are, a missing or null argument as "", numbers in JavaScript form.
  std::string text(size_t i) const;
  // JavaScript truthiness; a missing argument is false.
  bool flag(size_t i) const;
  // An object argument; anything else is an ArgumentError naming `what`.
  const Json& object(size_t i, std::string_view what) const;
  // An object argument, or an empty object when missing or null.
  const Json& objectOrEmpty(size_t i, std::string_view what) const;
  // An array argument; anything else is an ArgumentError naming `what`.
  const Json& array(size_t i, std::string_view what) const;

 private:
  [[noreturn]] void fail(size_t i, std::string_view what, std::string_view kind) const;
  std::string op_;
  const Json& list_;
};

// A reply to a call: exactly once, on the core thread.
using Reply = std::function<void(Result<Json>)>;

// One argument as declared: its name, shape and whether it may be left out.
struct ParamSpec {
  std::string name;
  Shape shape;
  bool optional = false;
};

// An operation as registered: its contract (arguments, answer, policy) and
// its body. `answersLater`: it waits (for the network or a pause), so only
// callAsync runs it.
struct Operation {
  std::string name;
  std::string area;
  std::vector<ParamSpec> params;
  Shape result;
  Policy policy;
  bool answersLater = false;
  std::function<void(OpContext&, const Args&, Reply)> run;
};

class Registry {
 public:
  // The area the following registrations belong to ("inventory"): the page's
  // contract file each is written to.
  void setArea(std::string area) { area_ = std::move(area); }

  // Declares an operation once: `fn`'s parameter types give the arguments'
  // shapes (after an optional OpContext& first, before an optional Later<R>
  // reply last), `argNames` their names, its return type (R or Result<R>) the
  // answer's shape, and `policy` who may run it when. A second registration
  // of one name, or names that do not match the parameters, abort at start.
  template <class F>
  void op(std::string name, std::vector<std::string> argNames, Policy policy, F fn);

  // An area's reversal of one of its undoable actions (the activity log's
  // undo finds it by the entry's action). One per action.
  void undoable(std::string action, UndoReversal reversal);
  const UndoReversal* undoReversal(std::string_view action) const;

  // A constant an area hands the page (DEFAULT_PURITIES, ...), answered by
  // `defaults` with every other area's. One per name.
  void exportDefault(std::string name, Json value);
  const Json& exportedDefaults() const { return defaults_; }

  // A step an area runs each time a business has been opened (unlock,
  // switch, a new business), once the operation that opened it is done.
  void onBusinessOpened(std::function<void(Store&)> step) { openSteps_.push_back(std::move(step)); }
  const std::vector<std::function<void(Store&)>>& businessOpenSteps() const { return openSteps_; }

  bool has(std::string_view name) const;
  const Operation* find(std::string_view name) const;
  std::vector<std::string> names() const;
  // Every operation in the order registered.
  const std::vector<const Operation*>& all() const { return order_; }

  // Runs `op` with `args` (a JSON array) after its policy allows it. An
  // unknown name, a refusal, or arguments of the wrong shape give an Error
  // with an English sentence. An operation that answers later gives an Error
  // here; use callAsync.
  Result<Json> call(OpContext& ctx, std::string_view op, const Json& args) const;

  // Runs any operation; `reply` gets the answer exactly once: at once for an
  // operation that answers at once, later on the core thread otherwise.
  void callAsync(OpContext& ctx, std::string_view op, const Json& args, Reply reply) const;

  // Every answer is checked against its declared shape and a mismatch turns
  // into an Error naming it (tests and the browser tests run this way).
  static void checkAnswers(bool on);

 private:
  void add(Operation op);
  std::string area_ = "core";
  std::vector<std::function<void(Store&)>> openSteps_;  // Store::OpenStep
  std::map<std::string, Operation, std::less<>> ops_;
  std::map<std::string, UndoReversal, std::less<>> undo_;
  Json defaults_ = Json::object();
  std::vector<const Operation*> order_;
};

template <class F>
void Registry::op(std::string name, std::vector<std::string> argNames, Policy policy, F fn) {
  using Sig = typed::Signature<F>;
  using Sp = typed::Split<typename Sig::Params>;
  Operation o;
  o.name = std::move(name);
  o.area = area_;
  auto shapes = typed::paramShapes<Sp>(std::make_index_sequence<Sp::args>());
  if (argNames.size() != shapes.size()) typed::badDeclaration(o.name, "its argument names do not match its parameters");
  for (size_t i = 0; i < shapes.size(); ++i)
    o.params.push_back({argNames[i], std::get<0>(shapes[i]), std::get<1>(shapes[i])});
  o.policy = std::move(policy);
  o.answersLater = Sp::later || o.policy.ownerSecretArg() >= 0;
  if constexpr (Sp::later) {
    using Value = typename typed::IsLater<typename Sp::LastType>::Value;
    o.result = typed::AnswerOf<Value>::shape();
  } else {
    o.result = typed::AnswerOf<typename typed::Unwrapped<typename Sig::Return>::type>::shape();
  }
  o.run = [fn = std::move(fn), names = std::move(argNames)](OpContext& ctx, const Args& a, Reply reply) {
    typed::invoke<Sp>(fn, ctx, a, names, std::move(reply), std::make_index_sequence<Sp::args>());
  };
  add(std::move(o));
}

// The registry with every area's operations, built on first use.
const Registry& operations();

}  // namespace brisko
