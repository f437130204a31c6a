/*
 * Checks a number or text against its limit and returns either nothing or the complete refusal
 * sentence. The JSON variants test the type first and then hand over to the plain ones, so a wrong
 * type reads the same as a value out of range or too long. Values are only judged, never trimmed
 * or rounded.
 */
#include "core/field_rules.hpp"

#include <cmath>

#include "core/money.hpp"

namespace brisko {

namespace {

std::string limitText(double x) { return groupIndianDigits(jsNumberText(x)); }

bool controlCharacter(unsigned char c, bool multiline) {
  if (multiline && (c == '\n' || c == '\r' || c == '\t')) return false;
  // Bytes from 0x80 up pass, so the parts of multi-byte UTF-8 characters are not taken for
  // controls.
  return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string numberSentence(std::string_view label, NumberRange range) {
  return std::string(label) + " must be a " + (range.whole ? "whole number" : "number") + " from " +
         limitText(range.min) + " to " + limitText(range.max) + ".";
}

std::optional<std::string> numberRefusal(std::string_view label, double value, NumberRange range) {
  // Both limits are included. NaN and infinities are refused first; with whole set, 2.5 fails
  // because its floor is 2.
  const bool fits = std::isfinite(value) && value >= range.min && value <= range.max &&
                    (!range.whole || value == std::floor(value));
  if (fits) return std::nullopt;
  return numberSentence(label, range);
}

std::optional<std::string> numberValueRefusal(std::string_view label, const Json& value, NumberRange range) {
  if (!value.is_number()) return numberSentence(label, range);
  return numberRefusal(label, value.get<double>(), range);
}

// "a₹😀" is 8 bytes but counts 1 + 1 + 2 = 4 units.
size_t utf16Length(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte belongs to the character before
    units += c >= 0xF0 ? 2 : 1;        // four-byte characters are surrogate pairs
  }
  return units;
}

// A UTF-16 unit takes at most three bytes of valid UTF-8, so the byte check cannot refuse a text
// that fits. Length is tested before control characters and decides the sentence when both fail.
std::optional<std::string> textRefusal(std::string_view label, std::string_view text, TextLimit limit) {
  // A text far longer than any limit is refused without walking it all.
  if (text.size() > 4 * limit.maxChars || utf16Length(text) > limit.maxChars)
    return std::string(label) + " must be text of at most " + limitText(static_cast<double>(limit.maxChars)) +
           " characters.";
  for (unsigned char c : text)
    if (controlCharacter(c, limit.multiline)) return std::string(label) + " cannot hold control characters.";
  return std::nullopt;
}

std::optional<std::string> textValueRefusal(std::string_view label, const Json& value, TextLimit limit) {
  if (!value.is_string())
    return std::string(label) + " must be text of at most " + limitText(static_cast<double>(limit.maxChars)) +
           " characters.";
  return textRefusal(label, std::string_view(value.get_ref<const std::string&>()), limit);
}

}  // namespace brisko
