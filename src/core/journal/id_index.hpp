#pragma once
// Record ids to numbers (a place in a list, a rank), for indexes over lists
// of tens of thousands of records that are built on the spot: the ids of the
// sales register when its first edit after unlock is recorded, or when a
// journal is replayed over it.
//
// One flat table, open addressing with linear probing: building it for
// fifty thousand ids costs a few milliseconds, where a node-based map spends
// most of its time allocating nodes. Each slot keeps the id's hash, so a
// probe reads the id's text only when the hashes agree.
//
// The ids are views; the texts must outlive the index (they point into
// records its owner holds). Used by one thread at a time.
#include <cstdint>
#include <string_view>
#include <vector>

namespace brisko {

class IdIndex {
 public:
  // Makes room for `n` ids without growing again.
  void reserve(size_t n);
  size_t size() const { return size_; }
  void clear();

  // The number of `id`, or nullptr when it is not there.
  const uint32_t* find(std::string_view id) const;
  bool contains(std::string_view id) const { return find(id) != nullptr; }
  // Adds `id` with `value`; false, changing nothing, when `id` is there already.
  bool insert(std::string_view id, uint32_t value);
  // Sets the number of `id`, adding it when new; the index keeps this view of
  // the text (so a record replaced by one with the same id can be re-pointed).
  void assign(std::string_view id, uint32_t value);
  // Removes `id`; false when it was not there.
  bool erase(std::string_view id);

 private:
  struct Slot {
    const char* text = nullptr;  // nullptr: an empty slot
    uint32_t length = 0;
    uint32_t hash = 0;
    uint32_t value = 0;
  };

  static uint32_t hashOf(std::string_view id);
  // The slot holding `id`, or the empty slot where it would go.
  size_t slotOf(std::string_view id, uint32_t hash) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  size_t size_ = 0;
};

}  // namespace brisko
