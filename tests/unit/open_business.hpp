#pragma once
// Operations that read or change the business are refused on a bare store
// (it starts locked, with nothing open): tests that call them through the
// registry open a business first, working as the owner.
#include "core/store.hpp"

namespace brisko {

inline void openTestBusiness(Store& store) {
  store.setState({{"locked", Field::of(Json(false))},
                  {"activeBizId", Field::of(Json("biz_test"))},
                  {"hasVault", Field::of(Json(true))},
                  {"session", Field::of(Json(nullptr))}});
}

}  // namespace brisko
