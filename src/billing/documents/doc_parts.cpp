/*
 * Makes the small text pieces that printed documents share, each worked out from its arguments and
 * the built-in text catalogue alone.
 */
#include "billing/documents/doc_parts.hpp"

#include "core/records.hpp"
#include "shell/texts.hpp"

namespace brisko {

std::string say(std::string_view lang, std::string_view key, const Json& params) {
  const auto& texts = builtInTexts();
  // When the catalogue did not load, the key itself stands in as the text.
  return fillPlaceholders(texts.ok() ? texts.value().text(lang, key) : std::string(key), params);
}

std::string contactLine(const Value& business) {
  const std::string address = trimText(textField(business, "address"));
  const std::string phone = trimText(textField(business, "phone"));
  // A dial code without a phone gives nothing; the outer trim drops the leading space when only
  // the dial code is missing.
  std::string dialled = phone.empty() ? "" : trimText(trimText(textField(business, "dialCode")) + " " + phone);
  if (address.empty()) return dialled;
  return dialled.empty() ? address : address + " · " + dialled;
}

std::string lastSixOf(std::string_view id) {
  return std::string(id.size() > 6 ? id.substr(id.size() - 6) : id);
}

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string docLanguage(const Value& lang) {
  return lang.is_string() ? std::string(lang.string()) : std::string(DEFAULT_LANG);
}

}  // namespace brisko
