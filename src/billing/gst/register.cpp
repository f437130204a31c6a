// The GST files as operations: the e-invoice and e-way bill of one invoice
// with their checks, the paste-back check, and the GSTR-1 return of a month.
// They take the records they read as arguments (the invoices register hands
// over the stored ones); those that see the business's invoices need the
// invoices right, and refuse while the business is locked.
#include "billing/gst/contract.hpp"
#include "billing/gst/edoc.hpp"
#include "billing/gst/gst_text.hpp"
#include "billing/gst/gstr1.hpp"
#include "bridge/registry.hpp"
#include "core/dates.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

using namespace contract;

// The records of a list argument, held while the pointers into them are used.
struct HeldList {
  RecordPtr held;
  std::vector<const Value*> items;
  explicit HeldList(const Json& list) : held(makeRecord(list)) {
    for (const Value& v : *held) items.push_back(&v);
  }
};

gst::EDocKind kindOf(const std::string& word) { return word == "ewb" ? gst::EDocKind::EwayBill : gst::EDocKind::EInvoice; }

Policy invoicesRight() { return reads(staffWith("invoices"), {}); }

}  // namespace

void registerGstOperations(Registry& r) {
  r.op("pinIn", {"text"}, pure(), [](const std::string& text) { return gst::pinIn(text); });
  r.op("uqc", {"unit"}, pure(), [](std::optional<std::string> unit) { return gst::uqc(unit.value_or("")); });
  r.op("checkEDoc", {"invoice", "business", "form", "kind"}, invoicesRight(),
       [](OpContext&, In<GstInvoice> invoice, In<GstBusiness> business, In<EDocForm> form, Choice<EDocKind> kind) {
         return Out<EDocCheck>(toJson(gst::checkEDoc(*makeRecord(invoice.value), *makeRecord(business.value),
                                                     *makeRecord(form.value), kindOf(kind.value))));
       });
  r.op("einvJson", {"invoice", "business", "form"}, invoicesRight(),
       [](OpContext&, In<GstInvoice> invoice, In<GstBusiness> business, In<EDocForm> form) {
         return Out<EInvoiceFile>(
             gst::einvJson(*makeRecord(invoice.value), *makeRecord(business.value), *makeRecord(form.value)));
       });
  r.op("ewbJson", {"invoice", "business", "form"}, invoicesRight(),
       [](OpContext&, In<GstInvoice> invoice, In<GstBusiness> business, In<EDocForm> form) {
         return Out<EwayBillFile>(
             gst::ewbJson(*makeRecord(invoice.value), *makeRecord(business.value), *makeRecord(form.value)));
       });
  r.op("checkPasteBack", {"pasted"}, pure(), [](In<PastedNumbers> pasted) {
    const auto said = gst::checkPasteBack(*makeRecord(pasted.value));
    return Out<PasteBackVerdict>(said ? Json{{"error", said->english()}, {"said", said->json()}}
                                      : Json{{"error", ""}, {"said", nullptr}});
  });
  r.op("gstr1Json", {"invoices", "creditNotes", "business", "month", "counter"}, invoicesRight(),
       [](OpContext&, In<GstInvoiceList> invoices, In<GstCreditNoteList> notes, In<GstBusiness> business,
          const std::string& month, std::optional<In<GstCounterRecords>> counter) -> Result<Out<Gstr1Return>> {
         int y = 0, m = 0, d = 0;
         if (month.size() != 7 || !parseISODate(month + "-01", y, m, d))
           return keyedError("gf_r1_month");
         const HeldList inv(invoices.value), cn(notes.value);
         const RecordPtr biz = makeRecord(business.value);
         gst::Gstr1Input in;
         in.invoices = inv.items;
         in.creditNotes = cn.items;
         in.business = biz.get();
         in.month = month;
         std::optional<HeldList> sales, products;
         if (counter) {
           sales.emplace(counter->value.value("sales", Json::array()));
           products.emplace(counter->value.value("products", Json::array()));
           in.withCounterSales = true;
           in.sales = sales->items;
           in.products = products->items;
         }
         return Out<Gstr1Return>(toJson(gst::gstr1Json(in)));
       });
}

}  // namespace brisko
