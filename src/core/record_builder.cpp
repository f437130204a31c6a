/*
 * Turns a stream of events into one reference-counted block. push() stores each value as a node
 * and lists it in pending_; close() moves a finished container's children to kids_ and adds up
 * their byte sizes, so the root ends up with the totals for everything below it. finish()
 * allocates once from those totals and write() fills the block, which is why the size helpers and
 * write() must agree byte for byte. ScratchBuilder lends out one builder per thread so that its
 * buffers are reused.
 */
#include "core/record_builder.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace brisko {

static_assert(std::endian::native == std::endian::little, "inline texts are laid out for little-endian machines");
static_assert(sizeof(Value) == 8);
static_assert(sizeof(RecordPtr::Block) == 16);

namespace {

constexpr size_t roundUp8(size_t n) { return (n + 7) & ~size_t{7}; }

size_t arrayNodeBytes(size_t n) { return n ? 8 + 8 * n : 0; }
// An object is a 4-byte count, 4 bytes per name, padding to a multiple of 8, then 8 bytes per
// value: three members take 16 + 24 = 40 bytes. An empty one takes none because write() stores
// only its tag.
size_t objectNodeBytes(size_t n) { return n ? roundUp8(4 + 4 * n) + 8 * n : 0; }
// Lengths up to 254 fit in one byte; from 255 on, a 0xFF marker and a 4-byte length come first, so
// a text of 255 bytes takes 260.
size_t textBytes(size_t n) { return (n < 255 ? 1 : 5) + n; }

uint64_t tagged(uint64_t tag, const void* p) { return (tag << 48) | reinterpret_cast<uintptr_t>(p); }

// Builders that grew for one very large document give the memory back.
constexpr size_t kKeptNodes = size_t{1} << 16;

}  // namespace

// ---- Events ------------------------------------------------------------------

size_t RecordBuilder::push(Node node) {
  node.key = key_;
  key_ = kNoKey;
  const size_t i = nodes_.size();
  nodes_.push_back(node);
  // With nothing open this is the top-level value. open() pushes before it adds to open_, so an
  // outermost container becomes the root itself.
  if (open_.empty()) root_ = i;
  else pending_.push_back(static_cast<uint32_t>(i));
  return i;
}

void RecordBuilder::scalar(uint64_t bits) { push(Node{Kind::Scalar, kNoKey, bits, nullptr, 0, 0, 0, 0}); }

void RecordBuilder::number(double d) {
  uint64_t bits;
  if (d != d) bits = 0x7FF8000000000000ull;  // every NaN as the one quiet NaN, clear of the tags
  else std::memcpy(&bits, &d, sizeof bits);
  scalar(bits);
}

void RecordBuilder::string(std::string_view text, bool lasting) {
  const size_t n = text.size();
  if (n <= Value::kInlineMax) {
    uint64_t chars = 0;
    std::memcpy(&chars, text.data(), n);
    // The length is folded into the tag and the characters sit in the low bytes, so a short text
    // needs no room outside its slot.
    scalar(((Value::kTagInline0 + n) << 48) | chars);
    return;
  }
  if (n > 0xFFFFFFFFu) throw std::length_error("A text of 4 GiB or more cannot be kept in a record.");
  Node node{Kind::Text, kNoKey, 0, lasting ? text.data() : nullptr, 0, n, 0, textBytes(n)};
  if (!lasting) {
    // An offset is kept, not a pointer, because later appends may move the buffer.
    node.at = chars_.size();
    chars_.append(text);
  }
  push(node);
}

bool RecordBuilder::key(std::string_view name) {
  keyId(internKey(name));
  return key_ != kNoKey;
}

void RecordBuilder::keyId(KeyId id) {
  key_ = id;
  if (open_.empty()) return;
  Open& o = open_.back();
  const uint64_t bit = uint64_t{1} << (id & 63);
  // Names numbered 3 and 67 share a bit, so this can raise a false alarm, which only costs close()
  // an extra scan; a real repeat is never missed.
  o.mayRepeat = o.mayRepeat || (o.names & bit);
  o.names |= bit;
}

void RecordBuilder::open(Kind kind) {
  const size_t i = push(Node{kind, kNoKey, 0, nullptr, 0, 0, 0, 0});
  open_.push_back(Open{i, pending_.size(), 0, false});
}

void RecordBuilder::endObject() { close(); }
void RecordBuilder::endArray() { close(); }

void RecordBuilder::close() {
  const Open o = open_.back();
  open_.pop_back();
  size_t last = pending_.size();
  const bool object = nodes_[o.node].kind == Kind::Object;
  // Repeated members are dropped before the sizes are summed, so they take no room in the block.
  if (object && o.mayRepeat) last = o.firstPending + keepLastOfEachName(o.firstPending, last);
  const size_t n = last - o.firstPending;
  size_t nodeBytes = object ? objectNodeBytes(n) : arrayNodeBytes(n), texts = 0;
  for (size_t i = o.firstPending; i < last; ++i) {
    const Node& kid = nodes_[pending_[i]];
    nodeBytes += kid.nodeBytes;
    texts += kid.textBytes;
  }
  Node& node = nodes_[o.node];
  node.at = kids_.size();
  node.size = n;
  node.nodeBytes = nodeBytes;
  node.textBytes = texts;
  // Inner containers closed earlier and already moved their own children out, so the children
  // copied here form one unbroken run starting at node.at.
  kids_.insert(kids_.end(), pending_.begin() + static_cast<ptrdiff_t>(o.firstPending),
               pending_.begin() + static_cast<ptrdiff_t>(last));
  pending_.resize(o.firstPending);
}

size_t RecordBuilder::keepLastOfEachName(size_t first, size_t last) {
  size_t out = first;
  if (last - first <= 16) {
    // out never passes i, so the members can be compacted in place: a=1, b=2, a=3 leaves a=3, b=2.
    for (size_t i = first; i < last; ++i) {
      const KeyId k = nodes_[pending_[i]].key;
      size_t j = first;
      while (j < out && nodes_[pending_[j]].key != k) ++j;
      if (j < out) pending_[j] = pending_[i];
      else pending_[out++] = pending_[i];
    }
    return out - first;
  }
  // Many members (a map keyed by ids): a table of where each name went.
  const size_t slots = std::bit_ceil((last - first) * 2);
  // The table has at least twice as many slots as members (17 members give 64), so probing always
  // meets a free slot (-1) and ends.
  seen_.assign(slots, -1);
  for (size_t i = first; i < last; ++i) {
    const KeyId k = nodes_[pending_[i]].key;
    size_t s = (k * 2654435761u) & (slots - 1);
    while (seen_[s] >= 0 && nodes_[pending_[static_cast<size_t>(seen_[s])]].key != k) s = (s + 1) & (slots - 1);
    if (seen_[s] >= 0) {
      pending_[static_cast<size_t>(seen_[s])] = pending_[i];
    } else {
      seen_[s] = static_cast<int32_t>(out);
      pending_[out++] = pending_[i];
    }
  }
  return out - first;
}

void RecordBuilder::value(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null:
    case Value::Type::Absent: null(); return;
    case Value::Type::Boolean: boolean(v.boolean()); return;
    case Value::Type::Number: scalar(v.bits_); return;
    // Passed as lasting, so the record that v belongs to must stay alive until finish().
    case Value::Type::String: string(v.string(), true); return;
    case Value::Type::Array:
      beginArray();
      for (const Value& e : v) value(e);
      endArray();
      return;
    case Value::Type::Object:
      beginObject();
      for (size_t i = 0; i < v.size(); ++i) {
        keyId(v.keyAt(i));
        value(v.valueAt(i));
      }
      endObject();
      return;
  }
}

// ---- The block -------------------------------------------------------------------

void RecordBuilder::write(size_t i, void* slot, unsigned char*& nodes, unsigned char*& texts) const {
  const Node& n = nodes_[i];
  uint64_t bits = n.bits;
  switch (n.kind) {
    case Kind::Scalar: break;
    case Kind::Text: {
      unsigned char* p = texts;
      if (n.size < 255) {
        *p++ = static_cast<unsigned char>(n.size);
      } else {
        *p++ = 0xFF;
        const uint32_t len = static_cast<uint32_t>(n.size);
        std::memcpy(p, &len, 4);
        p += 4;
      }
      std::memcpy(p, n.text ? n.text : chars_.data() + n.at, n.size);
      // texts still points at the length prefix here, so that is the address the value keeps.
      bits = tagged(Value::kTagString, texts);
      texts = p + n.size;
      break;
    }
    case Kind::Array:
    case Kind::Object: {
      const bool object = n.kind == Kind::Object;
      const uint64_t tag = object ? Value::kTagObject : Value::kTagArray;
      if (n.size == 0) {
        bits = tag << 48;
        break;
      }
      unsigned char* node = nodes;
      const uint32_t count = static_cast<uint32_t>(n.size);
      std::memcpy(node, &count, 4);
      unsigned char* values;
      if (object) {
        KeyId* keys = reinterpret_cast<KeyId*>(node + 4);
        for (size_t k = 0; k < n.size; ++k) keys[k] = nodes_[kids_[n.at + k]].key;
        values = node + roundUp8(4 + 4 * n.size);
        std::memset(node + 4 + 4 * n.size, 0, static_cast<size_t>(values - (node + 4 + 4 * n.size)));
      } else {
        std::memset(node + 4, 0, 4);
        values = node + 8;
      }
      // The shared cursor moves past this node before its children are written, so nested
      // containers land behind it and not over it.
      nodes = values + 8 * n.size;
      for (size_t k = 0; k < n.size; ++k) write(kids_[n.at + k], values + 8 * k, nodes, texts);
      bits = tagged(tag, node);
      break;
    }
  }
  new (slot) Value(bits);
}

RecordPtr RecordBuilder::finish() {
  if (root_ == SIZE_MAX || !open_.empty()) {
    reset();
    return nullRecord();
  }
  const Node& root = nodes_[root_];
  const size_t total = sizeof(RecordPtr::Block) + root.nodeBytes + root.textBytes;
  auto* block = static_cast<RecordPtr::Block*>(::operator new(total));
  // Values keep 48 bits of a pointer; user space on the machines we build
  // for is below that, so this only guards against a platform we never met.
  if ((reinterpret_cast<uintptr_t>(block) + total) >> 48) {
    std::fputs("brisko: memory above 2^48 cannot be addressed by records\n", stderr);
    std::abort();
  }
  new (&block->refs) std::atomic<uint32_t>(1);
  block->bytes = static_cast<uint32_t>(std::min<size_t>(total, 0xFFFFFFFFu));
  unsigned char* nodes = reinterpret_cast<unsigned char*>(block + 1);
  unsigned char* texts = nodes + root.nodeBytes;
  write(root_, &block->root, nodes, texts);
  reset();
  return RecordPtr(block);
}

void RecordBuilder::reset() {
  if (nodes_.capacity() > kKeptNodes) {
    std::vector<Node>().swap(nodes_);
    std::vector<uint32_t>().swap(kids_);
    std::vector<uint32_t>().swap(pending_);
    std::string().swap(chars_);
  }
  nodes_.clear();
  pending_.clear();
  kids_.clear();
  open_.clear();
  chars_.clear();
  key_ = kNoKey;
  root_ = SIZE_MAX;
}

// ---- This thread's builder ---------------------------------------------------------

namespace {
thread_local RecordBuilder threadBuilder;
thread_local bool threadBuilderBusy = false;
}  // namespace

ScratchBuilder::ScratchBuilder() {
  if (threadBuilderBusy) {
    // A nested use, such as building one record while another is half built, gets its own builder
    // so that the outer one's nodes survive.
    own_ = std::make_unique<RecordBuilder>();
    builder_ = own_.get();
  } else {
    threadBuilderBusy = true;
    builder_ = &threadBuilder;
    builder_->reset();
  }
}

ScratchBuilder::~ScratchBuilder() {
  // own_ is empty only in the scope that took the thread's builder, so the end of a nested scope
  // leaves the busy flag set.
  if (!own_) {
    threadBuilder.reset();
    threadBuilderBusy = false;
  }
}

}  // namespace brisko
