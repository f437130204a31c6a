/*
 * Builds trees that describe JSON values and walks them in two ways: to write TypeScript text, and
 * to check a value against its description. The builder functions fill a node, freeze it behind a
 * shared const pointer and return a Shape holding it, so copies of a Shape share one tree. The
 * writer and the checker both recurse on a shape's kind, but the writer stops at a named shape and
 * emits its name, while the checker goes on into the body. Named bodies are therefore gathered and
 * declared separately.
 */
#include "bridge/shape.hpp"

#include <algorithm>
#include <cctype>

namespace brisko {

struct Shape::Node {
  Kind kind = Kind::Unknown;
  std::string text;            // Literal: the value; Named: the name
  std::vector<Shape> parts;    // List/Named: [inner]; Record: [key, value]; Union: the options
  std::vector<Member> members;
  // Read for Object: members beyond the declared ones are accepted.
  bool open = false;
  // Read for Record: changes the written type to Partial<Record<...>>.
  bool partial = false;
};

namespace {

Shape make(Shape::Node node) { return Shape(std::make_shared<const Shape::Node>(std::move(node))); }

Shape simple(Shape::Kind kind) {
  Shape::Node n;
  n.kind = kind;
  return make(std::move(n));
}

}  // namespace

Shape::Shape() : Shape(shapes::unknown()) {}

Shape::Kind Shape::kind() const { return node_->kind; }
const std::string& Shape::name() const { return node_->text; }
// The last part serves three kinds: the sole part of a List or Named, and the value of a Record,
// which is stored after its key. Kinds without parts must not ask, since back() on an empty vector
// is undefined.
const Shape& Shape::inner() const { return node_->parts.back(); }
const Shape& Shape::key() const { return node_->parts.front(); }
const std::vector<Shape>& Shape::options() const { return node_->parts; }
const std::vector<Member>& Shape::members() const { return node_->members; }
bool Shape::open() const { return node_->open; }
bool Shape::partial() const { return node_->partial; }

// Loops because a named shape may wrap another named one. The reference points into the shared
// nodes (or is this shape itself), so it lasts only as long as a Shape keeps the tree alive.
const Shape& Shape::resolved() const {
  const Shape* s = this;
  while (s->kind() == Kind::Named) s = &s->inner();
  return *s;
}

namespace shapes {

// The static is built on the first call, so a shape defined in another file's static initializer
// can use it whatever the initialization order.
Shape unknown() {
  static const Shape s = simple(Shape::Kind::Unknown);
  return s;
}
Shape null() {
  static const Shape s = simple(Shape::Kind::Null);
  return s;
}
Shape boolean() {
  static const Shape s = simple(Shape::Kind::Boolean);
  return s;
}
Shape number() {
  static const Shape s = simple(Shape::Kind::Number);
  return s;
}
Shape text() {
  static const Shape s = simple(Shape::Kind::Text);
  return s;
}

Shape literal(std::string value) {
  Shape::Node n;
  n.kind = Shape::Kind::Literal;
  n.text = std::move(value);
  return make(std::move(n));
}

// A single value becomes a plain literal, not a union of one, so a list of it is written 'a'[]
// without parentheses.
Shape oneOf(const std::vector<std::string>& values) {
  if (values.size() == 1) return literal(values.front());
  Shape::Node n;
  n.kind = Shape::Kind::Union;
  for (const auto& v : values) n.parts.push_back(literal(v));
  return make(std::move(n));
}

Shape oneOf(std::initializer_list<const char*> values) {
  return oneOf(std::vector<std::string>(values.begin(), values.end()));
}

Shape listOf(const Shape& element) {
  Shape::Node n;
  n.kind = Shape::Kind::List;
  n.parts = {element};
  return make(std::move(n));
}

Shape object(std::vector<Member> members, bool open) {
  Shape::Node n;
  n.kind = Shape::Kind::Object;
  n.members = std::move(members);
  n.open = open;
  return make(std::move(n));
}

Shape recordOf(const Shape& value) { return recordOf(text(), value); }

Shape recordOf(const Shape& key, const Shape& value, bool partial) {
  Shape::Node n;
  n.kind = Shape::Kind::Record;
  n.parts = {key, value};
  n.partial = partial;
  return make(std::move(n));
}

Shape either(std::initializer_list<Shape> options) {
  Shape::Node n;
  n.kind = Shape::Kind::Union;
  n.parts = options;
  return make(std::move(n));
}

Shape nullable(const Shape& shape) { return either({shape, null()}); }

// The name is written into the TypeScript unquoted and is what collectNamed compares, so it must
// be a valid identifier and stand for one body.
Shape named(std::string name, const Shape& body) {
  Shape::Node n;
  n.kind = Shape::Kind::Named;
  n.text = std::move(name);
  n.parts = {body};
  return make(std::move(n));
}

Member opt(std::string name, const Shape& shape) { return Member{std::move(name), shape, true}; }

// Builds a new unnamed object and leaves the source as it was. Optionality is set afresh, not
// merged: from {a, b?} with b required comes {a?, b}. A required name that matches no member has
// no effect.
Shape partialOf(const Shape& shape, std::initializer_list<const char*> required) {
  const Shape& body = shape.resolved();
  std::vector<Member> members;
  for (const Member& m : body.members()) {
    const bool keep = std::any_of(required.begin(), required.end(), [&](const char* r) { return m.name == r; });
    members.push_back(Member{m.name, m.shape, !keep});
  }
  return object(std::move(members), body.open());
}

}  // namespace shapes

// ---- TypeScript ------------------------------------------------------------------

namespace {

bool plainName(const std::string& name) {
  // The cast matters: the cctype functions are undefined for negative char values, which bytes of
  // non-ASCII text can be.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; });
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

std::string memberName(const std::string& name) { return plainName(name) ? name : quoted(name); }

void writeType(std::string& out, const Shape& s, int indent);

// Members one per line at `indent`, or on one line when `indent` is negative.
void writeMembers(std::string& out, const Shape& s, int indent) {
  const bool oneLine = indent < 0;
  const std::string pad = oneLine ? " " : std::string(static_cast<size_t>(indent + 2), ' ');
  const char* end = oneLine ? ";" : ";\n";
  for (const auto& m : s.members()) {
    out += pad + memberName(m.name) + (m.optional ? "?: " : ": ");
    // A nested object starts at its member's own column, so its closing brace lines up with that
    // member: at indent 0 members sit at 2, and nested ones at 4.
    writeType(out, m.shape, oneLine ? -1 : indent + 2);
    out += end;
  }
  if (s.open()) out += pad + "[field: string]: unknown" + end;
  // Turns the last separator into the space before the brace, giving { a: string; b: number }.
  if (oneLine && out.back() == ';') out.back() = ' ';
}

void writeType(std::string& out, const Shape& s, int indent) {
  using K = Shape::Kind;
  switch (s.kind()) {
    case K::Unknown: out += "unknown"; return;
    case K::Null: out += "null"; return;
    case K::Boolean: out += "boolean"; return;
    case K::Number: out += "number"; return;
    case K::Text: out += "string"; return;
    case K::Literal: out += quoted(s.name()); return;
    case K::Named: out += s.name(); return;
    case K::List:
      // In TypeScript [] binds tighter than |, so 'a' | 'b'[] would mean something else. A named
      // union needs no parentheses, because its name is written instead.
      if (s.inner().kind() == K::Union) {
        out += "(";
        writeType(out, s.inner(), indent);
        out += ")[]";
      } else {
        writeType(out, s.inner(), indent);
        out += "[]";
      }
      return;
    case K::Object:
      if (s.members().empty() && !s.open()) {
        // A bare {} in TypeScript accepts nearly any value, so an object without members is
        // spelled this way.
        out += "Record<string, never>";
        return;
      }
      out += indent < 0 ? "{" : "{\n";
      writeMembers(out, s, indent);
      out += indent < 0 ? "}" : std::string(static_cast<size_t>(indent), ' ') + "}";
      return;
    case K::Record:
      out += s.partial() ? "Partial<Record<" : "Record<";
      writeType(out, s.key(), indent);
      out += ", ";
      writeType(out, s.inner(), indent);
      out += s.partial() ? ">>" : ">";
      return;
    case K::Union:
      for (size_t i = 0; i < s.options().size(); ++i) {
        if (i) out += " | ";
        writeType(out, s.options()[i], indent);
      }
      return;
  }
}

}  // namespace

std::string typeScriptOf(const Shape& shape) {
  std::string out;
  writeType(out, shape, -1);
  return out;
}

std::string typeScriptDeclaration(const Shape& named) {
  const Shape& body = named.inner();
  std::string out;
  // An object with something to list becomes an interface. An empty closed one falls through to
  // the alias, where writeType spells it as a Record.
  if (body.kind() == Shape::Kind::Object && !(body.members().empty() && !body.open())) {
    out = "export interface " + named.name() + " {\n";
    writeMembers(out, body, 0);
    out += "}\n";
    return out;
  }
  out = "export type " + named.name() + " = ";
  writeType(out, body, 0);
  out += ";\n";
  return out;
}

// Adds a named shape before descending, so a type precedes those first met inside it. The list may
// be carried over several calls: a name already in it ends that branch, its parts having been
// visited.
void collectNamed(const Shape& shape, std::vector<Shape>& out) {
  using K = Shape::Kind;
  if (shape.kind() == K::Named) {
    for (const auto& seen : out)
      if (seen.name() == shape.name()) return;
    out.push_back(shape);
  }
  switch (shape.kind()) {
    case K::Named:
    case K::List:
    case K::Record:
    case K::Union:
      // options() returns the raw parts whatever the kind, so this also covers a Named body, a
      // List element and both the key and value of a Record.
      for (const auto& part : shape.options()) collectNamed(part, out);
      return;
    case K::Object:
      for (const auto& m : shape.members()) collectNamed(m.shape, out);
      return;
    default:
      return;
  }
}

// ---- Conformance -------------------------------------------------------------------

namespace {

const char* kindOf(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "true or false";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "text";
  if (v.is_array()) return "a list";
  return "an object";
}

// The path leads the sentence, as in "result.rows[2].stock: a number was expected, not text".
std::optional<std::string> mismatch(const std::string& path, const char* expected, const Json& v) {
  return path + ": " + expected + " was expected, not " + kindOf(v);
}

std::optional<std::string> check(const Json& v, const Shape& s, const std::string& path);

std::optional<std::string> checkObject(const Json& v, const Shape& s, const std::string& path) {
  if (!v.is_object()) return mismatch(path, "an object", v);
  for (const auto& m : s.members()) {
    const Json* member = field(v, m.name);
    if (!member) {
      // Optional excuses absence only; a member that is found must still fit its shape.
      if (m.optional) continue;
      return path + "." + m.name + ": missing";
    }
    if (auto why = check(*member, m.shape, path + "." + m.name)) return why;
  }
  // Undeclared members are looked for last, so a missing or misshapen declared member is reported
  // first.
  if (s.open()) return std::nullopt;
  for (const auto& [key, value] : v.items()) {
    const bool declared =
        std::any_of(s.members().begin(), s.members().end(), [&](const Member& m) { return m.name == key; });
    if (!declared) return path + "." + key + ": a member the contract does not declare";
  }
  return std::nullopt;
}

// Returns the first mismatch met, or nothing when the value fits; later faults stay unreported
// until that one is gone.
std::optional<std::string> check(const Json& v, const Shape& s, const std::string& path) {
  using K = Shape::Kind;
  switch (s.kind()) {
    case K::Unknown: return std::nullopt;
    case K::Null: return v.is_null() ? std::nullopt : mismatch(path, "null", v);
    case K::Boolean: return v.is_boolean() ? std::nullopt : mismatch(path, "true or false", v);
    case K::Number: return v.is_number() ? std::nullopt : mismatch(path, "a number", v);
    case K::Text: return v.is_string() ? std::nullopt : mismatch(path, "text", v);
    case K::Literal:
      if (v.is_string() && v.get_ref<const std::string&>() == s.name()) return std::nullopt;
      return path + ": " + quoted(s.name()) + " was expected, not " + (v.is_string() ? quoted(v.get<std::string>()) : kindOf(v));
    case K::Named: return check(v, s.inner(), path);
    case K::List:
      if (!v.is_array()) return mismatch(path, "a list", v);
      for (size_t i = 0; i < v.size(); ++i)
        if (auto why = check(v[i], s.inner(), path + "[" + std::to_string(i) + "]")) return why;
      return std::nullopt;
    case K::Object: return checkObject(v, s, path);
    case K::Record:
      if (!v.is_object()) return mismatch(path, "an object", v);
      for (const auto& [key, value] : v.items()) {
        // The key is wrapped as a JSON text so that the same check applies to it: a union of
        // literals then limits which keys may appear.
        if (auto why = check(Json(key), s.key(), path + " key " + quoted(key))) return why;
        if (auto why = check(value, s.inner(), path + "." + key)) return why;
      }
      return std::nullopt;
    case K::Union: {
      std::optional<std::string> first;
      for (const auto& option : s.options()) {
        auto why = check(v, option, path);
        if (!why) return std::nullopt;
        // Keeps the first option's reason. nullable() puts the real shape before null, so text
        // given for a nullable number yields "result: fits none of number | null (result: a number
        // was expected, not text)".
        if (!first) first = why;
      }
      return path + ": fits none of " + typeScriptOf(s) + " (" + first.value_or("") + ")";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> conformance(const Json& value, const Shape& shape) { return check(value, shape, "result"); }

}  // namespace brisko
