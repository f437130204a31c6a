#include "core/vault/stored_record.hpp"

#include <cstring>

#include "platform/storage/device_storage.hpp"

namespace brisko {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// True when any byte of `s` is a quote, a backslash or a control character.
// The encrypted copies are hundreds of megabytes of base64, so this looks at
// eight bytes at a time.
bool anyQuoteBackslashOrControl(std::string_view s) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  auto special = [&](uint64_t x) {
    return ((x - 0x20 * kOnes) & ~x & kHighs) | hasZero(x ^ (0x22 * kOnes)) | hasZero(x ^ (0x5C * kOnes));
  };
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    if (special(x)) return true;
  }
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == '"' || c == '\\') return true;
  }
  return false;
}

// Walks the top level of a JSON object, giving each member's key text and raw
// value text. It only finds where values end; every value is still checked
// by the strict parser or by the exact {iv, data} form below.
class TopLevel {
 public:
  explicit TopLevel(std::string_view text) : s_(text) {}

  // False means broken structure, text after the closing brace, or a member the callback refused.
  // Members found before that point were already handed over, so parse throws the half-filled
  // record away.
  template <typename Member>
  bool walk(Member&& member) {
    skip();
    if (!take('{')) return false;
    skip();
    if (take('}')) return atEnd();
    for (;;) {
      skip();
      const size_t keyStart = i_;
      if (!skipString()) return false;
      const std::string_view key = s_.substr(keyStart, i_ - keyStart);
      skip();
      if (!take(':')) return false;
      skip();
      const size_t valueStart = i_;
      if (!skipValue()) return false;
      if (!member(key, s_.substr(valueStart, i_ - valueStart))) return false;
      skip();
      if (take(',')) continue;
      if (take('}')) return atEnd();
      return false;
    }
  }

 private:
  void skip() {
    while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
  }
  bool take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool atEnd() {
    skip();
    return i_ == s_.size();
  }
  bool skipString() {
    if (!take('"')) return false;
    // Most strings have no escapes: find the closing quote at memchr's speed
    // and check that no backslash comes before it.
    if (const void* q = std::memchr(s_.data() + i_, '"', s_.size() - i_)) {
      const size_t end = static_cast<size_t>(static_cast<const char*>(q) - s_.data());
      if (!std::memchr(s_.data() + i_, '\\', end - i_)) {
        i_ = end + 1;
        return true;
      }
    }
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '\\') ++i_;
      else if (c == '"') return i_ <= s_.size();
    }
    return false;
  }
  bool skipValue() {
    if (i_ >= s_.size()) return false;
    if (s_[i_] == '"') return skipString();
    if (s_[i_] != '{' && s_[i_] != '[') {
      while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && !isSpace(s_[i_])) ++i_;
      return true;
    }
    int depth = 0;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        if (!skipString()) return false;
        continue;
      }
      ++i_;
      if (c == '{' || c == '[') ++depth;
      else if ((c == '}' || c == ']') && --depth == 0) return true;
    }
    return false;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// A string literal without escapes: its contents. Base64 never needs one.
std::optional<std::string_view> plainString(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  if (anyQuoteBackslashOrControl(inner)) return std::nullopt;
  return inner;
}

// {"iv":"…","data":"…"} exactly as this program writes it.
std::optional<CipherView> exactCipher(std::string_view raw) {
  constexpr std::string_view kHead = R"({"iv":)", kMiddle = R"(,"data":)";
  // Comparing the head first means raw is not empty when back() reads it, and the final brace
  // makes it longer than the head, so the length below cannot wrap.
  if (raw.substr(0, kHead.size()) != kHead || raw.back() != '}') return std::nullopt;
  const std::string_view body = raw.substr(kHead.size(), raw.size() - kHead.size() - 1);
  const size_t middle = body.find(kMiddle);
  if (middle == std::string_view::npos) return std::nullopt;
  auto iv = plainString(body.substr(0, middle));
  auto data = plainString(body.substr(middle + kMiddle.size()));
  if (!iv || !data) return std::nullopt;
  return CipherView{*iv, *data};
}

bool isCipherMember(std::string_view key) { return key == "owner" || key == "staff"; }

}  // namespace

std::optional<StoredRecord> StoredRecord::parse(std::string text) {
  StoredRecord record;
  // The text sits behind a pointer so its characters stay where the views point when the record is
  // moved out.
  record.text_ = std::make_unique<const std::string>(std::move(text));
  const std::string_view all = *record.text_;
  const bool ok = TopLevel(all).walk([&record](std::string_view keyText, std::string_view raw) {
    auto key = parseJson(keyText);
    if (!key.ok() || !key.value().is_string()) return false;
    return record.addMember(key.value().get<std::string>(), raw);
  });
  if (!ok) return std::nullopt;
  return record;
}

bool StoredRecord::addMember(std::string key, std::string_view raw) {
  // A repeated member takes the last value, as JSON.parse does.
  ciphers_.erase(key);
  if (key == "data") topData_.reset();
  small_.erase(key);

  if (isCipherMember(key)) {
    if (auto view = exactCipher(raw)) {
      ciphers_[key] = *view;
      return true;
    }
  } else if (key == "data") {
    if (auto view = plainString(raw)) {
      topData_ = *view;
      return true;
    }
  }
  auto value = parseJson(raw);
  if (!value.ok()) return false;
  if (isCipherMember(key) || key == "data") {
    // Written by another program in a looser form: keep an unescaped copy.
    const Json& v = value.value();
    if (key == "data") {
      if (v.is_string()) topData_ = owned_.emplace_back(v.get<std::string>());
      return true;
    }
    // An owner or staff value that is no ciphertext is accepted but stored nowhere, so cipher()
    // gives nothing and toJson leaves the member out.
    if (auto c = CipherText::from(v)) {
      const std::string& iv = owned_.emplace_back(std::move(c->iv));
      // The reference to the IV is already bound when this second string is added, so owned_ must
      // keep its elements in place as it grows.
      const std::string& data = owned_.emplace_back(std::move(c->data));
      ciphers_[key] = CipherView{iv, data};
    }
    return true;
  }
  small_[key] = std::move(value).value();
  return true;
}

std::optional<CipherView> StoredRecord::cipher(const std::string& member) const {
  auto it = ciphers_.find(member);
  if (it == ciphers_.end()) return std::nullopt;
  return it->second;
}

std::optional<CipherView> StoredRecord::topLevelCipher() const {
  // The top-level form has iv and data as separate members: addMember puts iv in small_ and data
  // in topData_, and both are needed.
  const Json* iv = field(small_, "iv");
  if (!iv || !iv->is_string() || !topData_) return std::nullopt;
  return CipherView{iv->get_ref<const std::string&>(), *topData_};
}

Json StoredRecord::toJson() const {
  Json out = small_;
  for (const auto& [member, c] : ciphers_) out[member] = Json{{"iv", c.iv}, {"data", c.data}};
  if (topData_) out["data"] = std::string(*topData_);
  return out;
}

// ---- The owner copy read in slices ----------------------------------------------

namespace {

// Where the owner copy starts, in a record that keeps its small members first.
constexpr std::string_view kOwnerStart = R"(,"owner":{"iv":")";
constexpr std::string_view kDataStart = R"(","data":")";
// The small members are a few kilobytes; a record whose front runs longer
// than this before its owner copy is read whole instead.
constexpr size_t kLongestFront = size_t{4} << 20;
constexpr size_t kSlice = size_t{1} << 20;  // read from storage at a time; a multiple of 4

}  // namespace

OwnerCopyStream::OwnerCopyStream(OwnerCopyStream&&) noexcept = default;
OwnerCopyStream& OwnerCopyStream::operator=(OwnerCopyStream&&) noexcept = default;
OwnerCopyStream::~OwnerCopyStream() = default;

std::optional<OwnerCopyStream> OwnerCopyStream::open(DeviceStorage& storage, const std::string& key) {
  OwnerCopyStream s;
  s.reader_ = storage.openReader(StorageTable::Vault, key);
  if (!s.reader_) return std::nullopt;
  std::string front;
  size_t at = std::string_view::npos;
  for (size_t want = 64 * 1024; at == std::string_view::npos; want *= 4) {
    const size_t n = std::min({want, kLongestFront, s.reader_->size()});
    front.resize(n);
    if (s.reader_->read(0, n, front.data()) != n) return std::nullopt;
    at = front.find(kOwnerStart);
    if (at == std::string_view::npos && (n == s.reader_->size() || n == kLongestFront)) return std::nullopt;
  }
  // What comes before must be a whole object of small members: the pattern
  // found inside a nested value would leave it unclosed.
  auto small = parseJson(front.substr(0, at) + "}");
  if (!small.ok() || !small.value().is_object() || small.value().contains("owner") || small.value().contains("staff"))
    return std::nullopt;
  const size_t ivAt = at + kOwnerStart.size();
  const size_t ivEnd = front.find('"', ivAt);
  if (ivEnd == std::string::npos || ivEnd - ivAt > 64 || front.compare(ivEnd, kDataStart.size(), kDataStart) != 0)
    return std::nullopt;
  s.iv_ = front.substr(ivAt, ivEnd - ivAt);
  if (anyQuoteBackslashOrControl(s.iv_)) return std::nullopt;
  s.small_ = std::move(small).value();
  s.dataAt_ = ivEnd + kDataStart.size();
  return s;
}

size_t OwnerCopyStream::maxBytes() const { return (reader_->size() - dataAt_) / 4 * 3 + 3; }

bool OwnerCopyStream::stream(const std::function<bool(std::string_view)>& take) {
  std::string buffer(kSlice + 4, '\0');
  size_t carried = 0;  // characters of an unfinished quad from the slice before
  for (size_t offset = dataAt_;;) {
    const size_t n = reader_->read(offset, kSlice, buffer.data() + carried);
    if (n == 0) return false;  // the text ended (or a read failed) inside the copy
    offset += n;
    const std::string_view got(buffer.data() + carried, n);
    const size_t quote = got.find('"');
    const size_t usable = carried + (quote == std::string_view::npos ? n : quote);
    const std::string_view piece(buffer.data(), usable);
    if (anyQuoteBackslashOrControl(piece)) return false;
    if (quote != std::string_view::npos) {
      // The copy ends here; what follows must close it (perhaps in the next slice).
      char next = 0;
      if (quote + 1 < n) next = got[quote + 1];
      else if (reader_->read(offset, 1, &next) != 1) return false;
      return next == '}' && take(piece);
    }
    const size_t whole = usable / 4 * 4;
    if (whole && !take(piece.substr(0, whole))) return false;
    carried = usable - whole;
    std::memmove(buffer.data(), buffer.data() + whole, carried);
  }
}

}  // namespace brisko
