/*
 * Splits the text of a vault record into its top-level members without copying the large
 * ciphertexts. parse hands the text to TopLevel, which finds where each value ends, and addMember
 * files the raw value: a ciphertext as a view into text_, or into owned_ when it had to be
 * unescaped, everything else as parsed JSON in small_. cipher and topLevelCipher return views, so
 * a caller must not use them after the record is gone; toJson makes real copies.
 */
#include "core/vault/stored_record.hpp"

namespace brisko {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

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
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      // Skipping the character after a backslash keeps an escaped quote from ending the string. If
      // the text ends in a backslash, i_ lands one past the size; the loop then stops and the
      // result is false.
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
    // Both bracket kinds share one counter, so [} ends a value here and is left for the parser to
    // refuse. Strings are skipped whole: in {"a":"}"} the quoted brace does not count.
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
  if (inner.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
  for (const char c : inner)
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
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

}  // namespace brisko
