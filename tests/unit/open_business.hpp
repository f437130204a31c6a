#pragma once
// Operations that read or change the business are refused on a bare store
// (it starts locked, with nothing open): tests that call them through the
// registry open a business first, working as the owner.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/clock.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "registry_calls.hpp"

namespace brisko {

inline void openTestBusiness(Store& store) {
  store.setState({{"locked", Field::of(Json(false))},
                  {"activeBizId", Field::of(Json("biz_test"))},
                  {"hasVault", Field::of(Json(true))},
                  {"session", Field::of(Json(nullptr))}});
}

// A business open on a store whose clock stands at 2025-06-15 12:00 in
// India, called as the page calls it (`page`).
struct PageOnOpenBusiness : ::testing::Test {
  explicit PageOnOpenBusiness(uint64_t seed) : random{seed} { openTestBusiness(store); }
  FixedClock clock{1749969000000};
  SeededRandom random;
  ManualTimers timers;
  Store store{clock, random, timers};
  RegistryCalls page{store};

  // A record of one of the business's lists as JSON; null when there is none.
  Json record(std::string_view list, const std::string& id) const {
    const RecordPtr r = findById(store.getState().list(list), id);
    return r ? toJson(*r) : Json(nullptr);
  }
  // An item added as the item form adds it, with `stock` in stock unless the fields say.
  std::string addItem(Json fields, double stock = 10) {
    if (!fields.contains("stock")) fields["stock"] = stock;
    return page.ok("addProduct", {fields}).get<std::string>();
  }
};

}  // namespace brisko
