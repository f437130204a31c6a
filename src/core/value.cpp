#include "core/value.hpp"

#include <array>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "core/json.hpp"
#include "core/record_builder.hpp"

namespace brisko {

// ---- Member names ------------------------------------------------------------
//
// Names live for the whole program in one table. Texts to numbers go through
// a map under a lock, with a small per-thread cache in front, since every
// member of every record read is looked up; numbers to texts are read
// without a lock from chunks that never move once published.

namespace {

using detail::KeyEntry;
constexpr size_t kChunkBits = detail::kKeyChunkBits;
constexpr size_t kChunkSize = size_t{1} << kChunkBits;
constexpr size_t kChunks = detail::kKeyChunks;
// The writer copies a name's literal 32 bytes at a time, so each has room behind it.
constexpr size_t kLiteralPadding = 32;

struct KeyTable {
  std::mutex mutex;
  std::unordered_map<std::string_view, KeyId> byText;
  std::deque<std::string> texts;                    // a deque never moves them
  std::deque<std::unique_ptr<char[]>> literals;     // each padded with kLiteralPadding zero bytes
  std::atomic<uint32_t> count{0};
};

KeyTable& keyTable() {
  // Never destroyed: records held by other static objects may still name
  // their members while the program ends.
  static KeyTable* table = new KeyTable;
  return *table;
}

// A name as two words: for names of up to 16 bytes the words hold every
// byte (the first and the last eight, or four, overlapping), so comparing
// them compares the names; longer names are compared in full as well.
struct NameWords {
  uint64_t a = 0, b = 0;
  explicit NameWords(std::string_view s) {
    const char* p = s.data();
    const size_t n = s.size();
    if (n >= 8) {
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
      uint32_t x, y;
      std::memcpy(&x, p, 4);
      std::memcpy(&y, p + n - 4, 4);
      a = x;
      b = y;
    } else if (n) {
      a = static_cast<unsigned char>(p[0]) | static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
          static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
    }
  }
  size_t slot(size_t size, size_t slots) const {
    const uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ size;
    return static_cast<size_t>(h >> 40) & (slots - 1);
  }
};

struct CachedKey {
  uint64_t a = 0, b = 0;
  const char* text = nullptr;
  uint32_t size = 0;
  KeyId id = kNoKey;
};
constexpr size_t kCacheSize = 512;
thread_local std::array<CachedKey, kCacheSize> keyCache;

const KeyEntry& entryOf(KeyId id) { return detail::keyEntry(id); }

// The table's answer for `name`, adding it when `add` is set. Under the lock.
KeyId lookUp(std::string_view name, bool add) {
  KeyTable& t = keyTable();
  std::lock_guard lock(t.mutex);
  if (auto it = t.byText.find(name); it != t.byText.end()) return it->second;
  if (!add) return kNoKey;
  const uint32_t id = t.count.load(std::memory_order_relaxed);
  if (id >= kChunkSize * kChunks) return kNoKey;
  auto& chunk = detail::keyChunks[id >> kChunkBits];
  if (!chunk.load(std::memory_order_relaxed)) chunk.store(new KeyEntry[kChunkSize], std::memory_order_release);
  const std::string& text = t.texts.emplace_back(name);
  std::string literal;
  appendJsonString(literal, name);
  literal.push_back(':');
  auto padded = std::make_unique<char[]>(literal.size() + kLiteralPadding);  // zeroed
  std::memcpy(padded.get(), literal.data(), literal.size());
  const char* lit = t.literals.emplace_back(std::move(padded)).get();
  chunk.load(std::memory_order_relaxed)[id & (kChunkSize - 1)] = KeyEntry{text, std::string_view(lit, literal.size())};
  t.byText.emplace(std::string_view(text), id);
  t.count.store(id + 1, std::memory_order_release);
  return id;
}

KeyId cachedKey(std::string_view name, bool add) {
  const NameWords words(name);
  CachedKey& slot = keyCache[words.slot(name.size(), kCacheSize)];
  if (slot.text && slot.size == name.size() && slot.a == words.a && slot.b == words.b &&
      (name.size() <= 16 || std::memcmp(slot.text, name.data(), name.size()) == 0))
    return slot.id;
  const KeyId id = lookUp(name, add);
  // Only names that exist are remembered: one missing now may be added later.
  if (id != kNoKey) slot = CachedKey{words.a, words.b, entryOf(id).text.data(), static_cast<uint32_t>(name.size()), id};
  return id;
}

}  // namespace

namespace detail {
std::atomic<KeyEntry*> keyChunks[kKeyChunks] = {};
}  // namespace detail

KeyId internKey(std::string_view name) { return cachedKey(name, true); }
KeyId findKey(std::string_view name) { return cachedKey(name, false); }
size_t internedKeyCount() { return keyTable().count.load(std::memory_order_acquire); }

// ---- Values ------------------------------------------------------------------

const Value& Value::null() {
  static const Value v(kNullBits);
  return v;
}
const Value& Value::absent() {
  static const Value v(kAbsentBits);
  return v;
}
const Value& Value::emptyArray() {
  static const Value v(kTagArray << 48);
  return v;
}
const Value& Value::emptyObject() {
  static const Value v(kTagObject << 48);
  return v;
}

const Value& Value::operator[](size_t i) const {
  if (!is_array() || i >= count()) return absent();
  return arrayValues()[i];
}

const Value* Value::begin() const {
  if (is_array()) return count() ? arrayValues() : this;
  if (is_object()) return count() ? objectValues() : this;
  return this;
}

const Value* Value::end() const {
  if (is_array()) return count() ? arrayValues() + count() : this;
  if (is_object()) return count() ? objectValues() + count() : this;
  if (is_null() || !exists()) return this;
  return this + 1;
}

const Value* Value::find(std::string_view name) const {
  if (!is_object()) return nullptr;
  return findId(findKey(name));
}

const Value& Value::operator[](std::string_view name) const {
  const Value* v = find(name);
  return v ? *v : absent();
}

const Value& Value::at(std::string_view name) const {
  if (const Value* v = find(name)) return *v;
  throw std::out_of_range("The value has no member \"" + std::string(name) + "\".");
}

const Value& Value::at(size_t i) const {
  if (!is_array() || i >= count()) throw std::out_of_range("The value has no element " + std::to_string(i) + ".");
  return arrayValues()[i];
}

Value::Members Value::items() const {
  if (!is_object() || count() == 0) return Members(nullptr, nullptr, 0);
  return Members(keys(), objectValues(), count());
}


std::string Value::value(std::string_view name, const char* fallback) const {
  return value<std::string>(name, std::string(fallback));
}

bool Value::operator==(const Value& o) const {
  if (bits_ == o.bits_) return !is_number() || number() == number();  // NaN is not NaN
  const Type t = type();
  if (t != o.type()) return false;
  switch (t) {
    case Type::Number: return number() == o.number();
    case Type::String: return string() == o.string();
    case Type::Array: {
      const uint32_t n = count();
      if (n != o.count()) return false;
      for (uint32_t i = 0; i < n; ++i)
        if (!(arrayValues()[i] == o.arrayValues()[i])) return false;
      return true;
    }
    case Type::Object: {
      const uint32_t n = count();
      if (n != o.count()) return false;
      for (uint32_t i = 0; i < n; ++i)
        if (keys()[i] != o.keys()[i] || !(objectValues()[i] == o.objectValues()[i])) return false;
      return true;
    }
    default: return false;  // equal kinds without payload have equal bits
  }
}

void valueKindMismatch(const char* wanted, const Value& got) {
  static constexpr const char* kNames[] = {"null", "a boolean", "a number", "a text", "a list", "an object",
                                           "missing"};
  throw std::domain_error(std::string("The value is ") + kNames[static_cast<int>(got.type())] + ", not " + wanted +
                          ".");
}

// ---- Records -------------------------------------------------------------------

void RecordPtr::release() {
  if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(block_);
  block_ = nullptr;
}


List makeList(Records records) { return std::make_shared<const Records>(std::move(records)); }

const List& emptyList() {
  static const List empty = makeList({});
  return empty;
}

const RecordPtr& nullRecord() {
  static const RecordPtr null = [] {
    RecordBuilder b;
    b.null();
    return b.finish();
  }();
  return null;
}

RecordPtr makeRecord(const Value& value) {
  ScratchBuilder b;
  b->value(value);
  return b->finish();
}

}  // namespace brisko
