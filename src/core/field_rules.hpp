#pragma once
// The checks every area makes on a value before it is stored: a number that
// is finite and within the range its field allows, a text within its length
// and free of control characters. Each area keeps the table of its own
// fields and their limits (inventory/item_fields, profile/profile_fields);
// these give the sentences, so a refusal always names the field.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// No shop's price, amount or stock comes near 100 crore (1,00,00,00,000);
// beyond it a number is a slip of the keyboard or an attack, and a product
// of two such numbers would no longer be exact.
inline constexpr double kMaxAmount = 1'000'000'000;
inline constexpr double kMaxQuantity = 1'000'000'000;

struct NumberRange {
  double min = 0;
  double max = kMaxAmount;
  bool whole = false;  // a whole number (a precision, a pack size)
};

// "{label} must be a number from {min} to {max}." (a whole number, when the
// range asks for one), with the limits in Indian digit grouping.
std::string numberSentence(std::string_view label, NumberRange range);
// Null when `value` is a number within `range`, else the sentence.
std::optional<std::string> numberRefusal(std::string_view label, double value, NumberRange range);
// The same for a JSON value, which must be a number.
std::optional<std::string> numberValueRefusal(std::string_view label, const Json& value, NumberRange range);

struct TextLimit {
  size_t maxChars = 0;     // counted as the page's maxLength counts (UTF-16 code units)
  bool multiline = false;  // line breaks and tabs allowed (notes, addresses)
};

// Characters of a UTF-8 text as JavaScript's String length counts them.
size_t utf16Length(std::string_view text);
// "{label} must be text of at most {n} characters." for anything but text,
// or text that is too long; "{label} cannot hold control characters." for
// text with them (NUL and the like; line breaks only where multiline).
std::optional<std::string> textRefusal(std::string_view label, std::string_view text, TextLimit limit);
// The same for a JSON value, which must be text.
std::optional<std::string> textValueRefusal(std::string_view label, const Json& value, TextLimit limit);

}  // namespace brisko
