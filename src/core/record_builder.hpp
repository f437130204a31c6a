#pragma once
// Builds records from a stream of JSON events: the strict reader, the
// conversion from the general JSON library's values and copies of parts of
// records all build through it.
//
// The events are gathered first (what each value is, the children of each
// list and object), so that the record's exact size is known before its one
// block is allocated; then the block is written in one pass. The gathering
// buffers are kept from one record to the next, so reading a register of
// fifty thousand sales allocates fifty thousand blocks and nothing else.
//
// A builder is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"

namespace brisko {

class RecordBuilder {
 public:
  // Events, in document order. A member's name comes just before its value.
  // A text whose bytes stay where they are until finish() may be passed as
  // `lasting`, so it is copied once, into the block, instead of twice.
  void null() { scalar(Value::kNullBits); }
  void boolean(bool b) { scalar(b ? Value::kTrueBits : Value::kFalseBits); }
  void number(double d);
  void string(std::string_view text, bool lasting = false);
  // False when the program has no room left for another member name.
  bool key(std::string_view name);
  void keyId(KeyId id);
  void beginObject() { open(Kind::Object); }
  void endObject();
  void beginArray() { open(Kind::Array); }
  void endArray();
  // Copies a whole value of another record.
  void value(const Value& v);

  // The record of the one complete value given since the last finish().
  RecordPtr finish();
  // Forgets a value left half-built (after a reading error).
  void reset();

 private:
  enum class Kind : uint8_t { Scalar, Text, Array, Object };
  struct Node {
    Kind kind;
    KeyId key;        // the member name, inside an object
    uint64_t bits;    // a scalar's bits
    const char* text; // a long text's bytes, or nullptr when kept in chars_
    size_t at;        // where the text is in chars_, or the first child in kids_
    size_t size;      // the text's length, or the number of children
    size_t nodeBytes; // bytes of lists and objects in this subtree
    size_t textBytes; // bytes of long texts in this subtree
  };
  struct Open {
    size_t node;
    size_t firstPending;
    // One bit per name (by its number, modulo 64) among the members so far:
    // an object whose names never met a bit already set has no repeated name.
    uint64_t names;
    bool mayRepeat;
  };

  size_t push(Node node);
  void scalar(uint64_t bits);
  void open(Kind kind);
  void close();
  // Drops earlier members of the same name, keeping the first place and the
  // last value (as JSON.parse does).
  size_t keepLastOfEachName(size_t first, size_t last);
  // Writes node `i` into `slot`, its lists and objects at `nodes`, its texts at `texts`.
  void write(size_t i, void* slot, unsigned char*& nodes, unsigned char*& texts) const;

  std::vector<Node> nodes_;
  std::vector<uint32_t> pending_;  // children of the open lists and objects
  std::vector<uint32_t> kids_;     // children of the closed ones
  std::vector<Open> open_;
  std::vector<int32_t> seen_;      // a scratch table for objects with many members
  std::string chars_;              // texts that had to be copied
  KeyId key_ = kNoKey;
  size_t root_ = SIZE_MAX;
};

// This thread's builder for the length of a scope, or a builder of its own
// when the thread's is already in use further up.
class ScratchBuilder {
 public:
  ScratchBuilder();
  ~ScratchBuilder();
  ScratchBuilder(const ScratchBuilder&) = delete;
  ScratchBuilder& operator=(const ScratchBuilder&) = delete;
  RecordBuilder& operator*() { return *builder_; }
  RecordBuilder* operator->() { return builder_; }

 private:
  RecordBuilder* builder_;
  std::unique_ptr<RecordBuilder> own_;
};

}  // namespace brisko
