#pragma once
// The operation registry: every operation, pure or on the store, under its
// name, with a JSON-in/JSON-out adapter. The command line (`brisko call`) and
// the window's bridge (/api/call) both dispatch through it.
//
// Thread: the registry is built once at start and read-only afterwards; calls
// run on the core thread, one at a time.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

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

using OpFn = std::function<Result<Json>(OpContext&, const Args&)>;

// An operation that answers later (it waits for the network): it reads its
// arguments before returning and calls `reply` exactly once, on the core
// thread. The context it was given lives only for the call itself.
using Reply = std::function<void(Result<Json>)>;
using AsyncOpFn = std::function<void(OpContext&, const Args&, Reply)>;

class Registry {
 public:
  // Adds an operation; a second registration of one name is a programming
  // error and aborts at start.
  void add(std::string name, OpFn fn);
  void addAsync(std::string name, AsyncOpFn fn);
  bool has(std::string_view name) const;
  std::vector<std::string> names() const;

  // Runs `op` with `args` (a JSON array). An unknown name, arguments that are
  // not an array or of the wrong shape give an Error with an English sentence.
  // An operation that answers later gives an Error here; use callAsync.
  Result<Json> call(OpContext& ctx, std::string_view op, const Json& args) const;

  // Runs any operation; `reply` gets the answer exactly once: at once for an
  // operation that answers at once, later on the core thread otherwise.
  void callAsync(OpContext& ctx, std::string_view op, const Json& args, Reply reply) const;

 private:
  std::map<std::string, OpFn, std::less<>> ops_;
  std::map<std::string, AsyncOpFn, std::less<>> asyncOps_;
};

// The registry with every area's operations, built on first use.
const Registry& operations();

}  // namespace brisko
