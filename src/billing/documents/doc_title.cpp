/*
 * Picks the catalogue key for a bill's heading from the business's GST standing and looks it up.
 */
#include "billing/documents/doc_title.hpp"

#include "billing/tax.hpp"
#include "shell/texts.hpp"

namespace brisko {

std::string docTitle(const Value& business, std::string_view lang) {
  // Showing GST is tested first, so composition matters only when GST is hidden.
  const char* key = showGstOnDocs(business)                            ? "rcp_tax_invoice"
                    : gstStatusOf(business) == "composition" ? "rcp_bill_of_supply"
                                                                        : "rcp_invoice";
  const auto& texts = builtInTexts();
  return texts.ok() ? texts.value().text(lang, key) : key;
}

}  // namespace brisko
