#include "core/journal/id_index.hpp"

#include <cstring>
#include <functional>

namespace brisko {

uint32_t IdIndex::hashOf(std::string_view id) {
  const size_t h = std::hash<std::string_view>{}(id);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void IdIndex::reserve(size_t n) {
  size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  if (capacity <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  for (const Slot& s : old)
    if (s.text) slots_[slotOf({s.text, s.length}, s.hash)] = s;
}

void IdIndex::grow() { reserve(slots_.size()); }  // twice the ids it holds now, at least

void IdIndex::clear() {
  slots_.assign(slots_.size(), Slot{});
  size_ = 0;
}

size_t IdIndex::slotOf(std::string_view id, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.text) return i;
    if (s.hash == hash && s.length == id.size() && std::memcmp(s.text, id.data(), id.size()) == 0) return i;
  }
}

const uint32_t* IdIndex::find(std::string_view id) const {
  if (slots_.empty()) return nullptr;
  const Slot& s = slots_[slotOf(id, hashOf(id))];
  return s.text ? &s.value : nullptr;
}

bool IdIndex::insert(std::string_view id, uint32_t value) {
  if (2 * (size_ + 1) > slots_.size()) grow();
  const uint32_t hash = hashOf(id);
  Slot& s = slots_[slotOf(id, hash)];
  if (s.text) return false;
  // An empty id still needs a text pointer to mark its slot as taken.
  s = Slot{id.data() ? id.data() : "", static_cast<uint32_t>(id.size()), hash, value};
  ++size_;
  return true;
}

void IdIndex::assign(std::string_view id, uint32_t value) {
  if (2 * (size_ + 1) > slots_.size()) grow();
  const uint32_t hash = hashOf(id);
  Slot& s = slots_[slotOf(id, hash)];
  if (!s.text) ++size_;
  s = Slot{id.data() ? id.data() : "", static_cast<uint32_t>(id.size()), hash, value};
}

// Removal without markers: the entries after the freed slot that could sit
// there (their home lies at or before it, cyclically) move back into it.
bool IdIndex::erase(std::string_view id) {
  if (slots_.empty()) return false;
  const size_t mask = slots_.size() - 1;
  size_t hole = slotOf(id, hashOf(id));
  if (!slots_[hole].text) return false;
  for (size_t j = (hole + 1) & mask; slots_[j].text; j = (j + 1) & mask) {
    const size_t home = slots_[j].hash & mask;
    // Whether `home` lies cyclically in (hole, j]: then the entry stays.
    const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = Slot{};
  --size_;
  return true;
}

}  // namespace brisko
