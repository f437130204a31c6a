/*
 * Builds the UPI payment and WhatsApp chat links as plain strings, cleaning the id or phone first
 * and URI-encoding the free text.
 */
#include "billing/sales_links.hpp"

#include <cmath>

#include "core/money.hpp"
#include "core/records.hpp"

namespace brisko {

std::optional<std::string> upiLink(std::string_view upiId, std::string_view payee, std::optional<double> amount) {
  const std::string id = trimText(upiId);
  if (id.empty()) return std::nullopt;
  std::string link = "upi://pay?pa=" + encodeURIComponent(id) + "&pn=" + encodeURIComponent(payee) + "&cu=INR";
  // An amount that is absent, not finite or not above 0 is left out, and the link still stands
  // without it; 49.5 is written as 49.50.
  if (amount && std::isfinite(*amount) && *amount > 0) link += "&am=" + toFixed(*amount, 2);
  return link;
}

std::optional<std::string> businessUpiLink(std::string_view upiId, std::string_view upiName,
                                           std::string_view businessName, std::optional<double> amount) {
  std::string payee = trimText(upiName);
  if (payee.empty()) payee = trimText(businessName);
  if (payee.empty()) payee = "Merchant";
  return upiLink(upiId, payee, amount);
}

std::string waNumber(std::string_view phone) {
  std::string digits;
  for (char c : phone)
    if (c >= '0' && c <= '9') digits.push_back(c);
  // Only twelve digits lose the prefix, so a ten-digit number that itself begins with 91 stays
  // whole and gets its own 91 below.
  if (digits.size() == 12 && digits.compare(0, 2, "91") == 0) digits.erase(0, 2);
  if (digits.size() == 10) digits = "91" + digits;
  return digits;
}

std::string waLink(std::string_view phone, std::string_view message) {
  return "https://wa.me/" + waNumber(phone) + "?text=" + encodeURIComponent(message);
}

}  // namespace brisko
