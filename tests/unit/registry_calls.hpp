#pragma once
// Calls operations through the registry as the page does (answers checked
// against their declared shapes, see contract_check.cpp) and remembers which
// were called, so a test can walk a whole area and show none was left out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/registry.hpp"
#include "core/store.hpp"

namespace brisko {

struct RegistryCalls {
  OpContext ctx;
  std::set<std::string, std::less<>> called;

  explicit RegistryCalls(Store& store) : ctx{store} {}

  Result<Json> call(std::string_view op, Json args = Json::array()) {
    called.emplace(op);
    return operations().call(ctx, op, args);
  }
  // The answer of a call that must succeed (null after a failed expectation).
  Json ok(std::string_view op, Json args = Json::array()) {
    auto r = call(op, std::move(args));
    EXPECT_TRUE(r.ok()) << op << ": " << (r.ok() ? "" : r.error());
    return r.ok() ? r.value() : Json(nullptr);
  }
  // The sentence of a call that must fail.
  std::string refused(std::string_view op, Json args = Json::array()) {
    auto r = call(op, std::move(args));
    EXPECT_FALSE(r.ok()) << op << " answered " << (r.ok() ? r.value() : Json(nullptr));
    return r.ok() ? "" : r.error();
  }
  // The operations of `area` not called yet.
  std::vector<std::string> uncalled(std::string_view area) const {
    std::vector<std::string> out;
    for (const Operation* op : operations().all())
      if (op->area == area && !called.count(op->name)) out.push_back(op->name);
    return out;
  }
};

}  // namespace brisko
