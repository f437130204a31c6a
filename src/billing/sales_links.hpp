#pragma once
// The links the sales counter hands to the system: a UPI payment address
// and a WhatsApp click-to-chat link. Pure.
#include <optional>
#include <string>
#include <string_view>

namespace brisko {

// "upi://pay?pa={UPI id}&pn={payee}&cu=INR", both URI-encoded, with
// "&am={amount with two decimals}" when an amount above 0 is given. Nothing
// without a UPI id: a made-up address would send the buyer's money to a
// stranger, so no link (and no QR) is better than one.
std::optional<std::string> upiLink(std::string_view upiId, std::string_view payee, std::optional<double> amount = {});

// The business's own payment address: its upiId, paid to its upiName, else
// its name, else "Merchant". Nothing when no UPI id is set.
std::optional<std::string> businessUpiLink(std::string_view upiId, std::string_view upiName,
                                           std::string_view businessName, std::optional<double> amount = {});

// The phone's digits; a leading 91 before exactly ten digits is dropped and
// a ten-digit number gets 91 in front (anything else is kept as it is).
std::string waNumber(std::string_view phone);
// WhatsApp's click-to-chat address for that number with the message as
// `text`; an empty phone gives a link without a number (the user picks a chat).
std::string waLink(std::string_view phone, std::string_view message);

}  // namespace brisko
