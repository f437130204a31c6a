#include "bridge/registry.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bridge/areas.hpp"

namespace brisko {

namespace {
const Json& nullJson() {
  static const Json null = nullptr;
  return null;
}
}  // namespace

const Json& Args::at(size_t i) const { return i < list_.size() ? list_[i] : nullJson(); }

double Args::number(size_t i) const { return i < list_.size() ? jsNumber(list_[i]) : NAN; }

std::string Args::text(size_t i) const {
  if (i >= list_.size() || list_[i].is_null()) return {};
  const Json& v = list_[i];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return jsNumberText(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return toJsonText(v);
}

bool Args::flag(size_t i) const { return i < list_.size() && truthy(&list_[i]); }

void Args::fail(size_t i, std::string_view what, std::string_view kind) const {
  throw ArgumentError(std::string(op_) + " needs " + std::string(kind) + " as argument " + std::to_string(i + 1) +
                      " (" + std::string(what) + ").");
}

const Json& Args::object(size_t i, std::string_view what) const {
  if (i >= list_.size() || !list_[i].is_object()) fail(i, what, "an object");
  return list_[i];
}

const Json& Args::objectOrEmpty(size_t i, std::string_view what) const {
  static const Json empty = Json::object();
  if (i >= list_.size() || list_[i].is_null()) return empty;
  return object(i, what);
}

const Json& Args::array(size_t i, std::string_view what) const {
  if (i >= list_.size() || !list_[i].is_array()) fail(i, what, "a list");
  return list_[i];
}

namespace {

[[noreturn]] void registeredTwice(const std::string& name) {
  std::fprintf(stderr, "operation registered twice: %s\n", name.c_str());
  std::abort();
}

}  // namespace

void Registry::add(std::string name, OpFn fn) {
  if (asyncOps_.count(name) || !ops_.emplace(name, std::move(fn)).second) registeredTwice(name);
}

void Registry::addAsync(std::string name, AsyncOpFn fn) {
  if (ops_.count(name) || !asyncOps_.emplace(name, std::move(fn)).second) registeredTwice(name);
}

bool Registry::has(std::string_view name) const {
  return ops_.find(name) != ops_.end() || asyncOps_.find(name) != asyncOps_.end();
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  out.reserve(ops_.size() + asyncOps_.size());
  for (const auto& [name, fn] : ops_) out.push_back(name);
  for (const auto& [name, fn] : asyncOps_) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

Result<Json> Registry::call(OpContext& ctx, std::string_view op, const Json& args) const {
  auto it = ops_.find(op);
  if (it == ops_.end() && asyncOps_.find(op) != asyncOps_.end()) {
    return Error{"The operation " + std::string(op) + " answers later and cannot be called here."};
  }
  if (it == ops_.end()) return Error{"There is no operation named \"" + std::string(op) + "\"."};
  if (!args.is_array()) return Error{"The arguments of " + std::string(op) + " must be a list."};
  try {
    return it->second(ctx, Args(op, args));
  } catch (const ArgumentError& e) {
    return Error{e.what()};
  } catch (const Json::exception&) {
    return Error{"The arguments of " + std::string(op) + " do not have the expected shape."};
  }
}

void Registry::callAsync(OpContext& ctx, std::string_view op, const Json& args, Reply reply) const {
  auto it = asyncOps_.find(op);
  if (it == asyncOps_.end()) {
    reply(call(ctx, op, args));
    return;
  }
  if (!args.is_array()) {
    reply(Error{"The arguments of " + std::string(op) + " must be a list."});
    return;
  }
  // Whatever the operation does, the caller hears exactly one answer: an
  // argument error thrown before it starts waiting is that answer.
  auto answered = std::make_shared<bool>(false);
  Reply once = [answered, reply = std::move(reply)](Result<Json> r) {
    if (*answered) return;
    *answered = true;
    reply(std::move(r));
  };
  try {
    it->second(ctx, Args(op, args), once);
  } catch (const ArgumentError& e) {
    once(Error{e.what()});
  } catch (const Json::exception&) {
    once(Error{"The arguments of " + std::string(op) + " do not have the expected shape."});
  }
}

const Registry& operations() {
  static const Registry registry = [] {
    Registry r;
    registerAllOperations(r);
    return r;
  }();
  return registry;
}

}  // namespace brisko
