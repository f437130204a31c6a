#pragma once
// Well-formed arguments made from an operation's declared shapes, for the
// tests that walk every registered operation.
#include "bridge/registry.hpp"
#include "bridge/shape.hpp"
#include "core/json.hpp"

namespace brisko::testing {

// A value of the declared shape, as a careless page might send it: the
// first choice of a union, empty lists and records, required members only
// (three levels deep at most); texts are `text`.
inline Json sampleOf(const Shape& shape, const char* text = "walk", int depth = 0) {
  using K = Shape::Kind;
  const Shape& s = shape.resolved();
  switch (s.kind()) {
    case K::Unknown: return nullptr;
    case K::Null: return nullptr;
    case K::Boolean: return true;
    case K::Number: return 1;
    case K::Text: return text;
    case K::Literal: return s.name();
    case K::Union: return sampleOf(s.options().front(), text, depth);
    case K::List: return Json::array();
    case K::Record: return Json::object();
    case K::Object: {
      Json out = Json::object();
      if (depth < 3)
        for (const Member& m : s.members())
          if (!m.optional) out[m.name] = sampleOf(m.shape, text, depth + 1);
      return out;
    }
    case K::Named: return sampleOf(s.inner(), text, depth);
  }
  return nullptr;
}

}  // namespace brisko::testing
