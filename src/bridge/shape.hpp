#pragma once
// The shape of a value that crosses the bridge, described once in C++.
//
// An operation's arguments and result are declared with these shapes at its
// registration. Two things follow from one description: the page's
// TypeScript types (written by `brisko contract`), and a check that an
// answer really has the shape the page was promised (`conformance`), which
// the contract tests run over every answer.
//
// Named shapes become exported TypeScript types; unnamed ones are written
// inline where they are used.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace brisko {

struct Member;

class Shape {
 public:
  enum class Kind { Unknown, Null, Boolean, Number, Text, Literal, List, Object, Record, Union, Named };

  Kind kind() const;
  // Literal: the text; Named: the type's name.
  const std::string& name() const;
  // List and Record: the element or value shape; Named: the body.
  const Shape& inner() const;
  // Record: the key shape (a text or a union of literals).
  const Shape& key() const;
  // Union: the alternatives.
  const std::vector<Shape>& options() const;
  // Object: the members, in order; `open` objects may carry further members.
  const std::vector<Member>& members() const;
  bool open() const;
  // Record: every key may be missing (Partial<Record<K, V>>).
  bool partial() const;

  // The same shape with named shapes seen through.
  const Shape& resolved() const;

  // The shape that takes anything (unknown).
  Shape();
  struct Node;
  explicit Shape(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

 private:
  std::shared_ptr<const Node> node_;
};

// A member of an object shape.
struct Member {
  std::string name;
  Shape shape;
  bool optional = false;
};

namespace shapes {

Shape unknown();
Shape null();
Shape boolean();
Shape number();
Shape text();
// One exact text ('owner').
Shape literal(std::string value);
// One of several exact texts ('flat' | 'pct').
Shape oneOf(std::initializer_list<const char*> values);
Shape oneOf(const std::vector<std::string>& values);
Shape listOf(const Shape& element);
// A fixed set of members. `open`: further members may appear ([field: string]: unknown).
Shape object(std::vector<Member> members, bool open = false);
// A map from text keys (or the given literal keys) to values.
Shape recordOf(const Shape& value);
Shape recordOf(const Shape& key, const Shape& value, bool partial = false);
Shape either(std::initializer_list<Shape> options);
// `shape` or null.
Shape nullable(const Shape& shape);
// A shape exported under a TypeScript name.
Shape named(std::string name, const Shape& body);

// An optional member: `name?: shape`.
Member opt(std::string name, const Shape& shape);
// The object `shape` (named or not) with every member optional but `required`.
Shape partialOf(const Shape& shape, std::initializer_list<const char*> required = {});

}  // namespace shapes

// An area declares the shapes of its operations' arguments and answers in
// its contract.hpp with BRISKO_SHAPE_TAG(Name) inside namespace
// brisko::contract, and defines them in contract.cpp with BRISKO_SHAPE
// (exported to the page under the tag's name) or BRISKO_INLINE_SHAPE
// (written in place where used). Operations then name them in their
// signatures: In<contract::Name>, Out<contract::Name>.
#define BRISKO_SHAPE_TAG(Name) \
  struct Name {                \
    static ::brisko::Shape shape(); \
  }
#define BRISKO_SHAPE(Name, ...)                                                   \
  ::brisko::Shape Name::shape() {                                                 \
    static const ::brisko::Shape s = ::brisko::shapes::named(#Name, __VA_ARGS__); \
    return s;                                                                     \
  }
#define BRISKO_INLINE_SHAPE(Name, ...)              \
  ::brisko::Shape Name::shape() {                   \
    static const ::brisko::Shape s = (__VA_ARGS__); \
    return s;                                       \
  }

// The TypeScript text of a shape used in place: named shapes by their name.
std::string typeScriptOf(const Shape& shape);
// The TypeScript declaration of a named shape ("export interface ..." or
// "export type ... = ...;").
std::string typeScriptDeclaration(const Shape& named);

// Why `value` does not have `shape` ("rows[2].stock: a number was expected,
// not text"), or nothing when it does.
std::optional<std::string> conformance(const Json& value, const Shape& shape);

// Every named shape reachable from `shape`, itself included when named, in
// the order first met.
void collectNamed(const Shape& shape, std::vector<Shape>& out);

}  // namespace brisko
