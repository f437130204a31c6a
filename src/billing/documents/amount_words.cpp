#include "billing/documents/amount_words.hpp"

#include <cmath>
#include <cstdint>

namespace brisko {

namespace {

constexpr double kMaxPaise = 1e15;  // a million crore rupees, in paise

constexpr const char* kUnits[] = {"",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
                                  "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
                                  "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr const char* kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// 1..99 (0 gives "").
std::string twoDigits(int64_t n) {
  if (n < 20) return kUnits[n];
  std::string words = kTens[n / 10];
  if (n % 10) words += std::string(" ") + kUnits[n % 10];
  return words;
}

// 1..999 (0 gives "").
std::string hundreds(int64_t n) {
  std::string words;
  if (n >= 100) words = std::string(kUnits[n / 100]) + " Hundred";
  if (n % 100) {
    if (!words.empty()) words += ' ';
    words += twoDigits(n % 100);
  }
  return words;
}

std::string rupeeWords(int64_t r) {
  std::string words;
  auto add = [&](const std::string& part, const char* scale) {
    if (part.empty()) return;
    if (!words.empty()) words += ' ';
    words += part;
    if (*scale) words += std::string(" ") + scale;
  };
  // Up to 999 crore this is the hundreds rule; beyond it the crores are
  // counted in the same Indian words ("One Thousand Crore").
  if (r >= 10'000'000) add(rupeeWords(r / 10'000'000), "Crore");
  add(twoDigits(r % 10'000'000 / 100'000), "Lakh");
  add(twoDigits(r % 100'000 / 1000), "Thousand");
  add(hundreds(r % 1000), "");
  return words;
}

}  // namespace

std::string amountInWords(double amount) {
  if (!std::isfinite(amount)) return {};
  // Plain half-up on the paise, as the bill's own figures were rounded.
  const double paiseTotal = std::floor(std::fabs(amount) * 100 + 0.5);
  // Past this a double no longer holds the paise exactly.
  if (paiseTotal >= kMaxPaise) return {};
  const auto all = static_cast<int64_t>(paiseTotal);
  const int64_t rupees = all / 100, paise = all % 100;
  if (rupees == 0 && paise == 0) return "Zero Rupees Only";
  if (rupees == 0) return twoDigits(paise) + " Paise Only";
  std::string words = rupeeWords(rupees) + " Rupees";
  if (paise) words += " and " + twoDigits(paise) + " Paise";
  return words + " Only";
}

}  // namespace brisko
