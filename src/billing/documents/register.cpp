// Printed documents: the counter receipt, its settings and the bill's title.
#include "billing/documents/contract.hpp"
#include "billing/documents/doc_title.hpp"
#include "billing/documents/receipt.hpp"
#include "billing/documents/receipt_style.hpp"
#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

void registerDocumentOperations(Registry& r) {
  using namespace contract;
  // A receipt reads the sale, the profile, the settings and the language it is written in.
  const Policy receipt = reads(staffWith("sales"), {"sales", "business", "receiptPrefs", "lang"});
  r.op("receiptView", {"saleId"}, receipt, [](OpContext& c, const std::string& saleId) -> Result<Out<ReceiptView>> {
    auto view = receiptView(c.store.getState(), saleId);
    if (!view.ok()) return view.failure();
    return Out<ReceiptView>(std::move(view.value()));
  });
  r.op("receiptHTML", {"saleId", "qrPicture"}, receipt,
       [](OpContext& c, const std::string& saleId, std::optional<std::string> qrPicture) {
         return receiptHTML(c.store.getState(), saleId, qrPicture.value_or(""));
       });
  r.op("receiptStyle", {}, reads(anyone(), {"receiptPrefs"}),
       [](OpContext& c) { return Out<ReceiptStyle>(receiptStyle(c.store.getState().value("receiptPrefs"))); });
  r.op("setReceiptPrefs", {"patch"}, changes(ownerOnly()),
       [](OpContext& c, In<ReceiptPrefsPatch> patch) { return setReceiptPrefs(c.store, patch.value); });
  r.op("docTitle", {}, reads(anyone(), {"business", "lang"}), [](OpContext& c) {
    const State& s = c.store.getState();
    const Value& lang = s.value("lang");
    return docTitle(s.value("business"), lang.is_string() ? lang.string() : DEFAULT_LANG);
  });
}

}  // namespace brisko
