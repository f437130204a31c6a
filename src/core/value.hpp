#pragma once
// The value type of business records: compact, immutable, shared.
//
// A record (one sale, one item, the profile) is one heap block holding its
// whole tree: the root value, every nested list and object, and the texts
// too long to sit in a value. A value is eight bytes: a number is the
// double itself, anything else is a tag in the bit patterns no number uses
// (NaN payloads) with a pointer into the block, or up to six bytes of text
// inline. An object is a flat array of member names followed by the values;
// a member name is a number standing for a text interned once for the whole
// program. So a record costs little more than its JSON text, and reading it
// walks one block instead of a chain of separate allocations.
//
// Records never change once built. A RecordPtr shares its block by counting
// references, so an unchanged record keeps its identity from one state to
// the next (the change journal and the listeners compare by pointer).
// Values live only inside blocks: they are handed out by reference and
// cannot be copied, and a reference is valid while a RecordPtr to its block
// is held.
//
// The reading interface follows the names of the general JSON library
// (is_string, get<T>, value, contains, items, begin/end), so that code
// reading a record under construction (a Json) and a stored one reads alike.
//
// Threads: building and reading records is safe from any thread; member
// names are interned under a lock the first time they are seen.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace brisko {

// ---- Member names ------------------------------------------------------------

using KeyId = uint32_t;
inline constexpr KeyId kNoKey = 0xFFFFFFFFu;

// The number standing for `name`, which is added when new; kNoKey only when
// the program has run out of room for names (millions of distinct ones).
KeyId internKey(std::string_view name);
// The number of `name` when some record has used it, else kNoKey. Never adds:
// looking up a name a caller made up does not grow the table.
KeyId findKey(std::string_view name);
// The text of a name, and `"name":` as the compact writer writes it (the
// name escaped; at least 32 bytes may be read from its start).
inline std::string_view keyText(KeyId id);
inline std::string_view keyLiteral(KeyId id);
// How many names are interned.
size_t internedKeyCount();

// A member name looked up once, for code that reads the same member of many
// records: `static const Key kDate{"date"}; record.find(kDate)`.
class Key {
 public:
  explicit Key(std::string_view name) : id_(internKey(name)) {}
  KeyId id() const { return id_; }

 private:
  KeyId id_;
};

// ---- Values ------------------------------------------------------------------

class Value;

// One member of an object: its name and its value. Binds as
// `const auto& [key, value]` in a loop over items().
class ValueMember {
 public:
  ValueMember(KeyId id, const Value* v) : id_(id), v_(v) {}
  KeyId id() const { return id_; }
  std::string_view key() const { return keyText(id_); }
  const Value& value() const { return *v_; }
  template <size_t I>
  decltype(auto) get() const {
    if constexpr (I == 0) return key();
    else return value();
  }

 private:
  KeyId id_;
  const Value* v_;
};

class Value {
 public:
  enum class Type : uint8_t { Null, Boolean, Number, String, Array, Object, Absent };

  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  // Shared values that belong to no record.
  static const Value& null();
  // What a lookup gives for a member that is not there; never stored.
  static const Value& absent();
  static const Value& emptyArray();
  static const Value& emptyObject();

  Type type() const;
  bool is_null() const { return bits_ == kNullBits; }
  bool is_boolean() const { return (bits_ & ~uint64_t{1}) == kFalseBits; }
  bool is_number() const { return (bits_ >> 48) <= 0xFFF0; }
  bool is_string() const {
    const uint64_t t = bits_ >> 48;
    return t == kTagString || (t >= kTagInline0 && t <= kTagInline0 + kInlineMax);
  }
  bool is_array() const { return (bits_ >> 48) == kTagArray; }
  bool is_object() const { return (bits_ >> 48) == kTagObject; }
  bool is_structured() const { return is_array() || is_object(); }
  bool is_primitive() const { return !is_structured() && exists(); }
  // False only for absent(): a member that is not there.
  bool exists() const { return bits_ != kAbsentBits; }

  // The number; NaN for anything else.
  double number() const;
  // The boolean; false for anything else.
  bool boolean() const { return bits_ == kTrueBits; }
  // The text; empty for anything else. The view points into the record (or
  // into this value for a short text), so it lives as long as the record.
  std::string_view string() const;

  // Elements of a list or members of an object; 0 for null, 1 for any other
  // single value (as the general library counts).
  size_t size() const;
  bool empty() const { return size() == 0; }

  // Element i of a list; absent() past the end and for anything else.
  const Value& operator[](size_t i) const;
  // The elements of a list or the member values of an object, in order; a
  // single value iterates as itself, null as nothing.
  const Value* begin() const;
  const Value* end() const;

  // The member called `name`, or nullptr.
  const Value* find(std::string_view name) const;
  const Value* find(const Key& name) const { return findId(name.id()); }
  const Value* findId(KeyId id) const;
  const Value& operator[](std::string_view name) const;
  template <size_t N>  // a name written in the code; not a pointer, so v[0] is element 0
  const Value& operator[](const char (&name)[N]) const {
    return (*this)[std::string_view(name)];
  }
  const Value& operator[](const Key& name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // Member `name` or element i; throws std::out_of_range when there is none.
  const Value& at(std::string_view name) const;
  const Value& at(size_t i) const;

  // The members of an object in order (none for anything else).
  class Members;
  Members items() const;
  // ValueMember i of an object (i < size()).
  KeyId keyAt(size_t i) const;
  const Value& valueAt(size_t i) const;

  // The value as T, as the general library converts it: numbers to any
  // arithmetic type, booleans, texts to std::string or std::string_view.
  // Throws std::domain_error when the value is of another kind.
  template <class T>
  T get() const;
  // ValueMember `name` as T, or `fallback` when it is missing or of another kind.
  template <class T>
  T value(std::string_view name, T fallback) const;
  std::string value(std::string_view name, const char* fallback) const;

  // Deep equality, as JSON: numbers by value, objects member by member in order.
  bool operator==(const Value& other) const;

 private:
  friend class RecordBuilder;
  friend class ValueMember;

  // Bit patterns whose top 16 bits are 0xFFF1 to 0xFFFF are NaNs, which no
  // stored number is (NaN is kept as the one quiet NaN 0x7FF8...): they tag
  // the other kinds, the low 48 bits holding a pointer or inline text.
  static constexpr uint64_t kTagNull = 0xFFF1, kTagBool = 0xFFF2, kTagArray = 0xFFF3, kTagObject = 0xFFF4,
                            kTagString = 0xFFF5, kTagAbsent = 0xFFF6, kTagInline0 = 0xFFF7;
  static constexpr uint64_t kInlineMax = 6;  // inline texts: tags 0xFFF7 (empty) to 0xFFFD (six bytes)
  static constexpr uint64_t kNullBits = kTagNull << 48, kFalseBits = kTagBool << 48, kTrueBits = kFalseBits | 1,
                            kAbsentBits = kTagAbsent << 48;
  static constexpr uint64_t kPayload = (uint64_t{1} << 48) - 1;

  explicit constexpr Value(uint64_t bits) : bits_(bits) {}
  const unsigned char* pointer() const { return reinterpret_cast<const unsigned char*>(bits_ & kPayload); }
  // An object's member count, keys and values.
  uint32_t count() const;
  const KeyId* keys() const { return reinterpret_cast<const KeyId*>(pointer() + 4); }
  const Value* objectValues() const;
  const Value* arrayValues() const { return reinterpret_cast<const Value*>(pointer() + 8); }

  uint64_t bits_;
};

class Value::Members {
 public:
  class iterator {
   public:
    iterator(const KeyId* k, const Value* v) : k_(k), v_(v) {}
    ValueMember operator*() const { return ValueMember(*k_, v_); }
    iterator& operator++() {
      ++k_;
      ++v_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return v_ != o.v_; }
    bool operator==(const iterator& o) const { return v_ == o.v_; }

   private:
    const KeyId* k_;
    const Value* v_;
  };
  Members(const KeyId* k, const Value* v, size_t n) : k_(k), v_(v), n_(n) {}
  iterator begin() const { return {k_, v_}; }
  iterator end() const { return {k_ + n_, v_ + n_}; }
  size_t size() const { return n_; }

 private:
  const KeyId* k_;
  const Value* v_;
  size_t n_;
};

// ---- Records -------------------------------------------------------------------

// A shared, immutable record: one block holding a value and everything in it.
class RecordPtr {
 public:
  RecordPtr() = default;
  RecordPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  RecordPtr(const RecordPtr& o) noexcept : block_(o.block_) { retain(); }
  RecordPtr(RecordPtr&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  RecordPtr& operator=(const RecordPtr& o) noexcept {
    RecordPtr(o).swap(*this);
    return *this;
  }
  RecordPtr& operator=(RecordPtr&& o) noexcept {
    RecordPtr(std::move(o)).swap(*this);
    return *this;
  }
  ~RecordPtr() { release(); }
  void swap(RecordPtr& o) noexcept { std::swap(block_, o.block_); }

  const Value& operator*() const { return *get(); }
  const Value* operator->() const { return get(); }
  // The record's value, or nullptr for no record.
  const Value* get() const;
  explicit operator bool() const { return block_ != nullptr; }
  friend bool operator==(const RecordPtr& a, const RecordPtr& b) { return a.block_ == b.block_; }
  friend bool operator==(const RecordPtr& a, std::nullptr_t) { return a.block_ == nullptr; }

  // The bytes of the block (for the benchmarks' accounting).
  size_t bytes() const;

  struct Block;

 private:
  friend class RecordBuilder;
  explicit RecordPtr(Block* b) : block_(b) {}  // adopts the first reference
  void retain() const;
  void release();
  Block* block_ = nullptr;
};

using Records = std::vector<RecordPtr>;
using List = std::shared_ptr<const Records>;

List makeList(Records records);
// The shared empty list; every absent list reads as this one.
const List& emptyList();
// The shared null record.
const RecordPtr& nullRecord();
// A record of its own holding a copy of `value` (a part of another record).
RecordPtr makeRecord(const Value& value);

// ---- Inline definitions ------------------------------------------------------------

namespace detail {
// The names by number: chunks that never move once published, read without a lock.
struct KeyEntry {
  std::string_view text;
  std::string_view literal;
};
inline constexpr size_t kKeyChunkBits = 12;
inline constexpr size_t kKeyChunks = 1024;  // about four million names
extern std::atomic<KeyEntry*> keyChunks[kKeyChunks];
inline const KeyEntry& keyEntry(KeyId id) {
  return keyChunks[id >> kKeyChunkBits].load(std::memory_order_acquire)[id & ((size_t{1} << kKeyChunkBits) - 1)];
}
}  // namespace detail

inline std::string_view keyText(KeyId id) { return detail::keyEntry(id).text; }
inline std::string_view keyLiteral(KeyId id) { return detail::keyEntry(id).literal; }

struct RecordPtr::Block {
  std::atomic<uint32_t> refs;
  uint32_t bytes;  // the block's size, capped at 4 GiB - 1 for the accounting
  uint64_t root;   // the bits of the record's value (a Value)
};

inline const Value* RecordPtr::get() const {
  return block_ ? reinterpret_cast<const Value*>(&block_->root) : nullptr;
}
inline void RecordPtr::retain() const {
  if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

inline Value::Type Value::type() const {
  const uint64_t t = bits_ >> 48;
  if (t <= 0xFFF0) return Type::Number;
  switch (t) {
    case kTagNull: return Type::Null;
    case kTagBool: return Type::Boolean;
    case kTagArray: return Type::Array;
    case kTagObject: return Type::Object;
    case kTagAbsent: return Type::Absent;
    default: return Type::String;
  }
}

inline size_t Value::size() const {
  if (is_structured()) return count();
  if (is_null() || !exists()) return 0;
  return 1;
}
inline KeyId Value::keyAt(size_t i) const { return keys()[i]; }
inline const Value& Value::valueAt(size_t i) const { return objectValues()[i]; }

inline size_t RecordPtr::bytes() const { return block_ ? block_->bytes : 0; }

inline double Value::number() const {
  if (!is_number()) return __builtin_nan("");
  double d;
  std::memcpy(&d, &bits_, sizeof d);
  return d;
}

inline std::string_view Value::string() const {
  const uint64_t t = bits_ >> 48;
  if (t >= kTagInline0 && t <= kTagInline0 + kInlineMax)
    return {reinterpret_cast<const char*>(&bits_), static_cast<size_t>(t - kTagInline0)};
  if (t != kTagString) return {};
  const unsigned char* p = pointer();
  if (p[0] != 0xFF) return {reinterpret_cast<const char*>(p + 1), p[0]};
  uint32_t n;
  std::memcpy(&n, p + 1, 4);
  return {reinterpret_cast<const char*>(p + 5), n};
}

inline uint32_t Value::count() const {
  if ((bits_ & kPayload) == 0) return 0;  // the empty list or object has no node
  uint32_t n;
  std::memcpy(&n, pointer(), 4);
  return n;
}

inline const Value* Value::objectValues() const {
  // The count and the keys, rounded up to whole eight bytes.
  const size_t n = count();
  return reinterpret_cast<const Value*>(pointer() + ((4 + n * 4 + 7) & ~size_t{7}));
}

inline const Value* Value::findId(KeyId id) const {
  if (!is_object() || id == kNoKey) return nullptr;
  const uint32_t n = count();
  const KeyId* k = keys();
  for (uint32_t i = 0; i < n; ++i)
    if (k[i] == id) return objectValues() + i;
  return nullptr;
}

inline const Value& Value::operator[](const Key& name) const {
  const Value* v = find(name);
  return v ? *v : absent();
}

[[noreturn]] void valueKindMismatch(const char* wanted, const Value& got);

template <class T>
T Value::get() const {
  if constexpr (std::is_same_v<T, bool>) {
    if (!is_boolean()) valueKindMismatch("a boolean", *this);
    return boolean();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!is_number()) valueKindMismatch("a number", *this);
    return static_cast<T>(number());
  } else if constexpr (std::is_integral_v<T>) {
    if (!is_number()) valueKindMismatch("a number", *this);
    // Whole numbers are cut toward zero and held within T, never undefined.
    const double d = number();
    if (!(d == d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(d);
  } else {
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>,
                  "a value reads as a number, a boolean or a text");
    if (!is_string()) valueKindMismatch("a text", *this);
    return T(string());
  }
}

template <class T>
T Value::value(std::string_view name, T fallback) const {
  const Value* v = find(name);
  if (!v) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return v->is_boolean() ? v->boolean() : fallback;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return v->is_number() ? v->get<T>() : fallback;
  } else {
    return v->is_string() ? T(v->string()) : fallback;
  }
}

// Comparisons with plain values, as the general library's: a value equals a
// number, a boolean or a text only when it is one.
template <class T>
  requires std::is_arithmetic_v<T>
bool operator==(const Value& v, T x) {
  if constexpr (std::is_same_v<T, bool>) return v.is_boolean() && v.boolean() == x;
  else return v.is_number() && v.number() == static_cast<double>(x);
}
inline bool operator==(const Value& v, std::string_view s) { return v.is_string() && v.string() == s; }
inline bool operator==(const Value& v, const char* s) { return s && v == std::string_view(s); }
inline bool operator==(const Value& v, std::nullptr_t) { return v.is_null(); }
inline bool operator==(const Value& v, const std::string& s) { return v == std::string_view(s); }

}  // namespace brisko

template <>
struct std::tuple_size<brisko::ValueMember> : std::integral_constant<size_t, 2> {};
template <>
struct std::tuple_element<0, brisko::ValueMember> {
  using type = std::string_view;
};
template <>
struct std::tuple_element<1, brisko::ValueMember> {
  using type = const brisko::Value&;
};
