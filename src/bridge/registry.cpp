/*
 * Holds the operations by name and takes a call from its argument list to a single answer.
 * callAsync finds the operation, checks the list and asks refusal(); then it runs the body, or
 * first waits and verifies when the policy names an owner secret. The Args readers throw on a
 * wrong shape, and runBody turns that into the caller's answer. Contradictory declarations abort
 * the process at registration, and operations() fills the shared table on first use.
 */
#include "bridge/registry.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bridge/areas.hpp"
#include "core/store.hpp"
#include "core/vault/vault.hpp"

namespace brisko {

namespace {
// A static, so that at() can return a reference even for an argument that is not there.
const Json& nullJson() {
  static const Json null = nullptr;
  return null;
}
}  // namespace

const Json& Args::at(size_t i) const { return i < list_.size() ? list_[i] : nullJson(); }

// A missing argument is NaN rather than 0, so it cannot pass for an amount.
double Args::number(size_t i) const { return i < list_.size() ? jsNumber(list_[i]) : NAN; }

// Missing and null both give empty text, and lists and objects give their JSON. For [null, true],
// text(0) is "" and text(1) is "true".
std::string Args::text(size_t i) const {
  if (i >= list_.size() || list_[i].is_null()) return {};
  const Json& v = list_[i];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return jsNumberText(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return toJsonText(v);
}

bool Args::flag(size_t i) const { return i < list_.size() && truthy(&list_[i]); }

// Always throws; the readers below index the list right after it and rely on that. Indexes start
// at 0 but the message counts from 1: index 0 with "a list" and "lines" reads "needs a list as
// argument 1 (lines)".
void Args::fail(size_t i, std::string_view what, std::string_view kind) const {
  throw ArgumentError(std::string(op_) + " needs " + std::string(kind) + " as argument " + std::to_string(i + 1) +
                      " (" + std::string(what) + ").");
}

const Json& Args::object(size_t i, std::string_view what) const {
  if (i >= list_.size() || !list_[i].is_object()) fail(i, what, "an object");
  return list_[i];
}

// Only a missing or null argument becomes the shared empty object; a text or a list still throws.
const Json& Args::objectOrEmpty(size_t i, std::string_view what) const {
  static const Json empty = Json::object();
  if (i >= list_.size() || list_[i].is_null()) return empty;
  return object(i, what);
}

const Json& Args::array(size_t i, std::string_view what) const {
  if (i >= list_.size() || !list_[i].is_array()) fail(i, what, "a list");
  return list_[i];
}

namespace typed {

Shape textShape() { return shapes::text(); }
Shape numberShape() { return shapes::number(); }
Shape booleanShape() { return shapes::boolean(); }
Shape unknownShape() { return shapes::unknown(); }
Shape nullShape() { return shapes::null(); }
Shape nullableShape(const Shape& s) { return shapes::nullable(s); }
Shape textListShape() { return shapes::listOf(shapes::text()); }

Shape ParamOf<Amount>::shape() { return shapes::either({shapes::number(), shapes::text()}); }

std::string readText(const Args& a, size_t i) { return a.text(i); }
double readNumber(const Args& a, size_t i) { return a.number(i); }
bool readFlag(const Args& a, size_t i) { return a.flag(i); }
const Json& readAny(const Args& a, size_t i) { return a.at(i); }
// An explicit null counts as left out, so [null] and [] are the same for argument 0.
bool missing(const Args& a, size_t i) { return !a.has(i) || a.at(i).is_null(); }

// Checks the outermost kind only: an object for Object and Record, an array for List. Other kinds,
// and the fields inside, pass unchecked.
const Json& readDocument(const Args& a, size_t i, std::string_view name, const Shape& shape) {
  switch (shape.resolved().kind()) {
    case Shape::Kind::Object:
    case Shape::Kind::Record: return a.object(i, name);
    case Shape::Kind::List: return a.array(i, name);
    default: return a.at(i);
  }
}

// Does not return, so add() may carry on after its checks as if they had passed.
void badDeclaration(const std::string& op, const char* why) {
  std::fprintf(stderr, "operation %s is declared wrongly: %s\n", op.c_str(), why);
  std::abort();
}

}  // namespace typed

namespace {

// One switch for the whole process, off at first. Relaxed order is enough because no other data is
// published through it.
std::atomic<bool> answersChecked{false};

// The answer as the caller hears it: when answers are checked, one that
// breaks its declared shape becomes an error naming the difference.
Result<Json> checked(const Operation& op, Result<Json> answer) {
  // Errors pass unchanged, since the declared shape describes successful results only.
  if (!answersChecked.load(std::memory_order_relaxed) || !answer.ok()) return answer;
  if (auto why = conformance(answer.value(), op.result))
    return Error{"The answer of " + op.name + " does not match its contract: " + *why};
  return answer;
}

// Runs the body; an argument of the wrong shape becomes the caller's answer.
void runBody(const Operation& op, OpContext& ctx, const Json& args, const Reply& reply) {
  // A body may reply and then throw; the second answer is dropped by the once wrapper that
  // callAsync passes in. An ArgumentError names the argument at fault, while a JSON exception gets
  // a general sentence. Other exceptions pass through to the caller.
  try {
    op.run(ctx, Args(op.name, args), reply);
  } catch (const ArgumentError& e) {
    reply(Error{e.what()});
  } catch (const Json::exception&) {
    reply(Error{"The arguments of " + op.name + " do not have the expected shape."});
  }
}

// The owner secret is checked after the same pause as every other check of
// it, so guessing through any operation is as slow as at the lock screen; the
// state is asked again after the pause, since it may have changed meanwhile.
void runAfterOwnerSecret(const Operation& op, OpContext& ctx, const Json& args, Reply reply) {
  if (!ctx.vault) return reply(Error{"The vault is not available in this mode."});
  // Locked, no secret is held to compare with: say so rather than "wrong".
  if (ctx.store.getState().value("locked") != false) return reply(refusedWith(kRefusedLocked));
  // The timer fires after this call has returned, so the context and the arguments are copied. The
  // operation itself is captured by reference and must stay in the registry until then.
  OpContext later = ctx;
  ctx.store.timers().after(kOwnerSecretPauseMs, [&op, later, args, reply = std::move(reply)]() mutable {
    // A business locked during the pause is answered as locked here, before the secret is
    // compared.
    if (auto why = refusal(op.policy, later.store.getState(), later.caller)) return reply(refusedWith(*why));
    const Args a(op.name, args);
    if (!later.vault->verifyOwnerPin(a.text(static_cast<size_t>(op.policy.ownerSecretArg()))))
      return reply(refusedWith(kRefusedWrongSecret));
    runBody(op, later, args, reply);
  });
}

}  // namespace

void Registry::checkAnswers(bool on) { answersChecked.store(on, std::memory_order_relaxed); }

// Arguments go by position, so the optional ones must come last: required, optional, required
// aborts at i = 2.
void Registry::add(Operation op) {
  for (size_t i = 1; i < op.params.size(); ++i)
    if (op.params[i - 1].optional && !op.params[i].optional)
      typed::badDeclaration(op.name, "an argument that may be left out comes before one that may not");
  // The default of -1 passes. Index 1 with a single parameter aborts, because 1 >= 1. This is what
  // lets the secret be looked up later without another check of the index.
  if (op.policy.ownerSecretArg() >= static_cast<int>(op.params.size()))
    typed::badDeclaration(op.name, "the owner secret is not one of its arguments");
  // Copied first, because op is moved from on the next line and the name is still needed for the
  // message about a duplicate.
  const std::string name = op.name;
  auto [it, fresh] = ops_.emplace(name, std::move(op));
  if (!fresh) typed::badDeclaration(name, "it is registered twice");
  // Remembers the order of registration. The pointer leads into ops_, so the entry must stay where
  // it was put.
  order_.push_back(&it->second);
}

void Registry::undoable(std::string action, UndoReversal reversal) {
  const std::string name = action;
  if (!undo_.emplace(std::move(action), std::move(reversal)).second)
    typed::badDeclaration(name, "its undo is registered twice");
}

// Null when the action has no reversal registered. The pointer leads into the registry's own
// table.
const UndoReversal* Registry::undoReversal(std::string_view action) const {
  auto it = undo_.find(action);
  return it == undo_.end() ? nullptr : &it->second;
}

void Registry::exportDefault(std::string name, Json value) {
  if (defaults_.contains(name)) typed::badDeclaration(name, "it is exported twice");
  defaults_[name] = std::move(value);
}

bool Registry::has(std::string_view name) const { return ops_.find(name) != ops_.end(); }

const Operation* Registry::find(std::string_view name) const {
  auto it = ops_.find(name);
  return it == ops_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  out.reserve(ops_.size());
  for (const auto& [name, op] : ops_) out.push_back(name);
  return out;
}

// Runs callAsync and hands back what it replied in the meantime. The reply writes to a local
// variable, so operations marked answersLater are turned away first. An unknown name gets its
// error from callAsync.
Result<Json> Registry::call(OpContext& ctx, std::string_view name, const Json& args) const {
  const Operation* op = find(name);
  if (op && op->answersLater)
    return Error{"The operation " + std::string(name) + " answers later and cannot be called here."};
  // Stands as the answer when the body returns without replying.
  Result<Json> answer = Error{"The operation " + std::string(name) + " gave no answer."};
  callAsync(ctx, name, args, [&answer](Result<Json> r) { answer = std::move(r); });
  return answer;
}

// The checks run from the call itself to the policy: known name, list, nesting, refusal. The first
// that fails gives the answer, and the body does not run.
void Registry::callAsync(OpContext& ctx, std::string_view name, const Json& args, Reply reply) const {
  const Operation* op = find(name);
  if (!op) return reply(Error{"There is no operation named \"" + std::string(name) + "\"."});
  if (!args.is_array()) return reply(Error{"The arguments of " + op->name + " must be a list."});
  if (nestingDepth(args) > kMaxCallNesting + 1)  // the list itself is one level
    return reply(Error{"The arguments of " + op->name + " nest deeper than " + std::to_string(kMaxCallNesting) +
                       " levels."});
  // Whatever the operation does, the caller hears exactly one answer.
  auto answered = std::make_shared<bool>(false);
  // The flag is shared because a Reply can be copied, and every copy must see that the answer has
  // gone out. The first answer passes through checked() on its way.
  Reply once = [op, answered, reply = std::move(reply)](Result<Json> r) {
    if (*answered) return;
    *answered = true;
    reply(checked(*op, std::move(r)));
  };
  if (auto why = refusal(op->policy, ctx.store.getState(), ctx.caller)) return once(refusedWith(*why));
  // Reached only when refusal() found nothing, so a caller without access is turned away at once,
  // with no pause.
  if (op->policy.ownerSecretArg() >= 0) return runAfterOwnerSecret(*op, ctx, args, std::move(once));
  runBody(*op, ctx, args, once);
}

// Built by the first call and the same object from then on. The language has other threads wait
// while a function's static is being initialised, so no caller sees a half-filled table.
const Registry& operations() {
  static const Registry registry = [] {
    Registry r;
    registerAllOperations(r);
    return r;
  }();
  return registry;
}

}  // namespace brisko
