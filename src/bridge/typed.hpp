#pragma once
// How an operation's C++ signature becomes its declared contract: each
// parameter type says how its argument is read from the call's JSON list
// and what TypeScript type the page sees; the return type says the same of
// the answer. Included by registry.hpp; areas use In, Out and Later.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/shape.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class Args;
struct OpContext;

// An argument that is a JSON document of shape S (S::shape()): an object or
// list shape is required to be one; anything else is taken as sent.
template <class S>
struct In {
  const Json& value;
  const Json& operator*() const { return value; }
  const Json* operator->() const { return &value; }
};

// A text argument that is one of the words of shape S (a union of
// literals); read as text, so an unknown word reaches the operation, which
// says what it accepts.
template <class S>
struct Choice {
  std::string value;
};

// A number the page may send as typed text ("12.5"): read as Number() reads it.
struct Amount {
  double value;
};

// An answer that is a JSON document of shape S.
template <class S>
struct Out {
  Json value;
  Out() = default;
  Out(Json v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor)
};

// The reply of an operation that answers later (it waits for the network or
// a pause): call it exactly once, on the core thread.
template <class R>
class Later {
 public:
  explicit Later(std::function<void(Result<R>)> fn) : fn_(std::move(fn)) {}
  void operator()(Result<R> r) const { fn_(std::move(r)); }

 private:
  std::function<void(Result<R>)> fn_;
};

namespace typed {

// ---- Parameters ----------------------------------------------------------------

template <class T, class = void>
struct ParamOf;

Shape textShape();
Shape numberShape();
Shape booleanShape();
Shape unknownShape();
Shape nullShape();
Shape nullableShape(const Shape& s);
Shape textListShape();

std::string readText(const Args& a, size_t i);
double readNumber(const Args& a, size_t i);
bool readFlag(const Args& a, size_t i);
const Json& readAny(const Args& a, size_t i);
bool missing(const Args& a, size_t i);
// The argument checked against the outer kind of `shape` (object, list).
const Json& readDocument(const Args& a, size_t i, std::string_view name, const Shape& shape);

template <>
struct ParamOf<std::string> {
  static constexpr bool optional = false;
  static Shape shape() { return textShape(); }
  static std::string read(const Args& a, size_t i, std::string_view) { return readText(a, i); }
};

template <>
struct ParamOf<double> {
  static constexpr bool optional = false;
  static Shape shape() { return numberShape(); }
  static double read(const Args& a, size_t i, std::string_view) { return readNumber(a, i); }
};

template <>
struct ParamOf<bool> {
  static constexpr bool optional = false;
  static Shape shape() { return booleanShape(); }
  static bool read(const Args& a, size_t i, std::string_view) { return readFlag(a, i); }
};

template <>
struct ParamOf<Json> {
  static constexpr bool optional = false;
  static Shape shape() { return unknownShape(); }
  static const Json& read(const Args& a, size_t i, std::string_view) { return readAny(a, i); }
};

template <class S>
struct ParamOf<In<S>> {
  static constexpr bool optional = false;
  static Shape shape() { return S::shape(); }
  static In<S> read(const Args& a, size_t i, std::string_view name) {
    return In<S>{readDocument(a, i, name, S::shape())};
  }
};

template <class S>
struct ParamOf<Choice<S>> {
  static constexpr bool optional = false;
  static Shape shape() { return S::shape(); }
  static Choice<S> read(const Args& a, size_t i, std::string_view) { return Choice<S>{readText(a, i)}; }
};

template <>
struct ParamOf<Amount> {
  static constexpr bool optional = false;
  static Shape shape();
  static Amount read(const Args& a, size_t i, std::string_view) { return Amount{readNumber(a, i)}; }
};

// A parameter the caller may leave out (or send as null).
template <class P>
struct ParamOf<std::optional<P>> {
  static constexpr bool optional = true;
  static Shape shape() { return ParamOf<P>::shape(); }
  static std::optional<P> read(const Args& a, size_t i, std::string_view name) {
    if (missing(a, i)) return std::nullopt;
    return ParamOf<P>::read(a, i, name);
  }
};

// ---- Answers -------------------------------------------------------------------

template <class T, class = void>
struct AnswerOf;

template <>
struct AnswerOf<std::string> {
  static Shape shape() { return textShape(); }
  static Json json(std::string v) { return Json(std::move(v)); }
};

template <>
struct AnswerOf<bool> {
  static Shape shape() { return booleanShape(); }
  static Json json(bool v) { return Json(v); }
};

template <class T>
struct AnswerOf<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static Shape shape() { return numberShape(); }
  static Json json(T v) { return Json(v); }
};

template <>
struct AnswerOf<std::nullptr_t> {
  static Shape shape() { return nullShape(); }
  static Json json(std::nullptr_t) { return Json(nullptr); }
};

template <>
struct AnswerOf<Json> {
  static Shape shape() { return unknownShape(); }
  static Json json(Json v) { return v; }
};

template <class S>
struct AnswerOf<Out<S>> {
  static Shape shape() { return S::shape(); }
  static Json json(Out<S> v) { return std::move(v.value); }
};

template <class R>
struct AnswerOf<std::optional<R>> {
  static Shape shape() { return nullableShape(AnswerOf<R>::shape()); }
  static Json json(std::optional<R> v) { return v ? AnswerOf<R>::json(std::move(*v)) : Json(nullptr); }
};

template <>
struct AnswerOf<std::vector<std::string>> {
  static Shape shape() { return textListShape(); }
  static Json json(std::vector<std::string> v) { return Json(std::move(v)); }
};

template <class T>
struct Unwrapped {
  using type = T;
};
template <class T>
struct Unwrapped<Result<T>> {
  using type = T;
};

template <class R>
Result<Json> answerJson(R r) {
  using Value = typename Unwrapped<R>::type;
  if constexpr (std::is_same_v<R, Result<Value>>) {
    if (!r.ok()) return r.failure();
    return AnswerOf<Value>::json(std::move(r).value());
  } else {
    return AnswerOf<Value>::json(std::move(r));
  }
}

// ---- Signatures ----------------------------------------------------------------

template <class... A>
struct Types {};

template <class F>
struct Signature : Signature<decltype(&std::decay_t<F>::operator())> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> {
  using Return = R;
  using Params = Types<A...>;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
  using Return = R;
  using Params = Types<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Return = R;
  using Params = Types<A...>;
};

template <class T>
struct IsLater : std::false_type {};
template <class R>
struct IsLater<Later<R>> : std::true_type {
  using Value = R;
};

// The parameters split into: whether the context comes first, the declared
// arguments, and whether a Later reply comes last.
template <class P>
struct Split;

template <class... A>
struct Split<Types<A...>> {
  using All = std::tuple<std::decay_t<A>...>;
  static constexpr size_t count = sizeof...(A);
  static constexpr bool context =
      count > 0 && std::is_same_v<std::tuple_element_t<0, std::tuple<A..., void>>, OpContext&>;
  static constexpr size_t first = context ? 1 : 0;
  using LastType = std::tuple_element_t<(count > 0 ? count - 1 : 0), std::tuple<std::decay_t<A>..., void>>;
  static constexpr bool later = count > first && IsLater<LastType>::value;
  static constexpr size_t args = count - first - (later ? 1 : 0);
  template <size_t I>
  using Arg = std::tuple_element_t<first + I, All>;
};

template <class Sp, size_t... I>
std::vector<std::tuple<Shape, bool>> paramShapes(std::index_sequence<I...>) {
  return {std::tuple<Shape, bool>{ParamOf<typename Sp::template Arg<I>>::shape(),
                                  ParamOf<typename Sp::template Arg<I>>::optional}...};
}

// A registration that cannot be right (a programming error): stops the program at start.
[[noreturn]] void badDeclaration(const std::string& op, const char* why);

// Reads the declared arguments, runs the body and hands its answer, as JSON,
// to `reply`.
template <class Sp, class F, size_t... I>
void invoke(const F& fn, OpContext& ctx, const Args& a, const std::vector<std::string>& names,
            std::function<void(Result<Json>)> reply, std::index_sequence<I...>) {
  (void)a;
  (void)names;
  if constexpr (Sp::later) {
    using Value = typename IsLater<typename Sp::LastType>::Value;
    Later<Value> later([reply = std::move(reply)](Result<Value> r) { reply(answerJson(std::move(r))); });
    if constexpr (Sp::context)
      fn(ctx, ParamOf<typename Sp::template Arg<I>>::read(a, I, names[I])..., std::move(later));
    else
      fn(ParamOf<typename Sp::template Arg<I>>::read(a, I, names[I])..., std::move(later));
  } else {
    (void)ctx;
    if constexpr (Sp::context)
      reply(answerJson(fn(ctx, ParamOf<typename Sp::template Arg<I>>::read(a, I, names[I])...)));
    else
      reply(answerJson(fn(ParamOf<typename Sp::template Arg<I>>::read(a, I, names[I])...)));
  }
}

}  // namespace typed
}  // namespace brisko
