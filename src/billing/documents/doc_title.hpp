#pragma once
// The name a bill carries at its top, by how the business is registered for GST.
#include <string>
#include <string_view>

#include "core/value.hpp"

namespace brisko {

// "TAX INVOICE" when the business shows GST on its documents, "BILL OF
// SUPPLY" for a composition dealer, else "INVOICE", in the language `lang`.
std::string docTitle(const Value& business, std::string_view lang);

}  // namespace brisko
