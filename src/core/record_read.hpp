#pragma once
// Reading figures out of records in the loops that run over whole registers.
//
// These loops read a handful of fields from tens of thousands of records, so
// the common case (a field that holds a plain number) is answered inline and
// only text, booleans and the like go through jsNumber.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/json.hpp"

namespace brisko::detail {

inline double finiteOr0(double x) { return std::isfinite(x) ? x : 0; }

// A field as JavaScript's Number() reads it, with NaN and the infinities as 0.
inline double numberOr0(const Json& v) {
  if (const double* d = v.get_ptr<const double*>()) return finiteOr0(*d);
  if (const int64_t* i = v.get_ptr<const int64_t*>()) return static_cast<double>(*i);
  if (const uint64_t* u = v.get_ptr<const uint64_t*>()) return static_cast<double>(*u);
  return finiteOr0(jsNumber(v));
}

// The object's members, or none for anything that is not an object. Walking
// the members once is much cheaper than one find() per field on records
// with a dozen keys.
inline const Json::object_t* membersOf(const Json& record) {
  return record.is_object() ? &record.get_ref<const Json::object_t&>() : nullptr;
}

// key == name for a name whose length is known when compiled.
template <size_t N>
inline bool keyIs(const std::string& key, const char (&name)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

// The value of the member whose key is `name`, or nullptr. Reads only the
// keys up to the match (keys are unique within a record), so the loops over
// registers use it instead of field() for the one member they look up.
template <size_t N>
inline const Json* memberNamed(const Json& record, const char (&name)[N]) {
  if (const auto* m = membersOf(record))
    for (const auto& [key, value] : *m)
      if (keyIs(key, name)) return &value;
  return nullptr;
}

}  // namespace brisko::detail
