#include "billing/party/contract.hpp"

#include "billing/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// The records carry more than the maths reads; the rest passes through.
BRISKO_SHAPE(PartyRecord, object({opt("id", text()), opt("name", text()), opt("phone", text()),
                                  opt("createdDate", text()), opt("openingBalance", Figure::shape()),
                                  opt("openingPayments", listOf(PaymentInput::shape())), opt("creditDays", Figure::shape())},
                                 true))
BRISKO_INLINE_SHAPE(PartyRecords, listOf(PartyRecord::shape()))
BRISKO_SHAPE(SupplierRecord, object({opt("id", text()), opt("name", text()), opt("createdDate", text()),
                                     opt("openingBalance", Figure::shape())},
                                    true))
BRISKO_SHAPE(PurchaseBillRecord, object({opt("id", text()), opt("supplierId", text()), opt("billNo", text()),
                                         opt("date", text()), opt("total", Figure::shape()),
                                         opt("paidNow", Figure::shape()), opt("paidMode", text())},
                                        true))
BRISKO_SHAPE(SupplierPaymentRecord, object({opt("id", text()), opt("supplierId", text()), opt("date", text()),
                                            opt("amount", Figure::shape()), opt("mode", text())},
                                           true))
BRISKO_SHAPE(DebitNoteRecord, object({opt("id", text()), opt("no", text()), opt("supplierId", text()),
                                      opt("date", text()), opt("total", Figure::shape()),
                                      opt("refund", Figure::shape()), opt("refundMode", text())},
                                     true))
BRISKO_INLINE_SHAPE(SaleRecords, listOf(SaleInput::shape()))
BRISKO_INLINE_SHAPE(CreditNoteRecords, listOf(CreditNoteInput::shape()))
BRISKO_INLINE_SHAPE(PurchaseBillRecords, listOf(PurchaseBillRecord::shape()))
BRISKO_INLINE_SHAPE(SupplierPaymentRecords, listOf(SupplierPaymentRecord::shape()))
BRISKO_INLINE_SHAPE(DebitNoteRecords, listOf(DebitNoteRecord::shape()))

BRISKO_SHAPE(PaymentMode, oneOf({"cash", "upi", "bank", "cheque", "tds"}))
// The cheque part of the form as typed: the number keeps its digits.
BRISKO_SHAPE(ChequeForm, object({opt("no", text()), opt("bank", text()), opt("date", text())}))
BRISKO_SHAPE(PaymentForm, object({{"amount", Figure::shape()},
                                  opt("mode", PaymentMode::shape()),
                                  opt("date", text()),
                                  opt("note", text()),
                                  opt("group", text()),
                                  opt("section", text()),
                                  opt("cheque", ChequeForm::shape())}))
BRISKO_SHAPE(ReceiptForm, object({opt("amount", Figure::shape()),
                                  {"mode", oneOf({"cash", "upi", "bank", "cheque"})},
                                  opt("cheque", ChequeForm::shape()),
                                  opt("tds", object({opt("amount", Figure::shape()), opt("section", text())}))}))
// The party fields the khata and the party forms set; null removes one.
BRISKO_SHAPE(PartyFields, object({opt("name", text()),
                                  opt("phone", text()),
                                  opt("email", text()),
                                  opt("tags", text()),
                                  opt("notes", text()),
                                  opt("gstin", nullable(text())),
                                  opt("address", nullable(text())),
                                  opt("priceTier", nullable(oneOf({"retail", "wholesale", "distributor"}))),
                                  opt("creditLimit", nullable(Figure::shape())),
                                  opt("creditDays", nullable(Figure::shape())),
                                  opt("extraDiscount", nullable(Figure::shape())),
                                  opt("openingBalance", nullable(Figure::shape())),
                                  opt("salesmanId", nullable(text())),
                                  opt("beat", nullable(text())),
                                  opt("visitDay", nullable(number())),
                                  opt("remindedAt", nullable(text())),
                                  opt("createdDate", text())}))
BRISKO_SHAPE(ChequeStatus, oneOf({"cleared", "bounced"}))
BRISKO_SHAPE(BankedEntry, object({{"key", text()}, {"bankDate", text()}}))
BRISKO_INLINE_SHAPE(BankedEntries, listOf(BankedEntry::shape()))

// `ref` as the records say it in English; `refText` in the session's language.
BRISKO_SHAPE(LedgerEntry, object({{"date", text()},
                                  {"kind", oneOf({"opening", "bill", "payment", "return", "bounce"})},
                                  {"ref", text()},
                                  {"refText", text()},
                                  {"debit", number()},
                                  {"credit", number()},
                                  opt("saleId", text()),
                                  {"balance", number()}}))
BRISKO_INLINE_SHAPE(Ledger, listOf(LedgerEntry::shape()))
// Groups of party ids, the record to keep first.
BRISKO_INLINE_SHAPE(DuplicateIdGroups, listOf(listOf(text())))
BRISKO_SHAPE(CollectionSummary, object({{"due", number()},
                                        {"overdue", number()},
                                        {"dueToday", number()},
                                        {"dueWeek", number()},
                                        {"lateDays", number()},
                                        opt("nextDue", text())}))
BRISKO_SHAPE(AgeingBuckets,
             object({{"d0_30", number()}, {"d31_60", number()}, {"d61_90", number()}, {"d90p", number()}}))
// `error` is the English sentence, `errorKey` its catalogue key.
BRISKO_SHAPE(ChequeRead, object({opt("cheque", object({{"no", text()},
                                                       opt("bank", text()),
                                                       {"date", text()},
                                                       {"status", literal("pending")}})),
                                 opt("error", text()),
                                 opt("errorKey", text()),
                                 {"postDated", boolean()}}))
// `key` is the party id, or "buyer:<lower-cased name>" for a credit buyer
// not saved as a party yet.
BRISKO_SHAPE(KhataPartyRow, object({{"key", text()},
                                    opt("id", text()),
                                    {"name", text()},
                                    {"phone", text()},
                                    {"tier", text()},
                                    opt("creditLimit", number()),
                                    {"saved", boolean()},
                                    {"due", number()}}))
// `nextDueAmount` is what falls due after today within the week.
BRISKO_SHAPE(CollectionRow, object({{"key", text()},
                                    opt("id", text()),
                                    {"name", text()},
                                    {"phone", text()},
                                    {"due", number()},
                                    {"late", number()},
                                    {"lateDays", number()},
                                    {"dueToday", number()},
                                    opt("nextDue", text()),
                                    {"nextDueAmount", number()},
                                    opt("remindedAt", text()),
                                    {"remindedToday", boolean()}}))
// A detail's value is raw (a number, the tier word), the salesman by name.
BRISKO_SHAPE(DuplicateCopy,
             object({{"id", text()},
                     {"name", text()},
                     {"phone", text()},
                     {"createdDate", text()},
                     {"details", listOf(object({{"kind", oneOf({"gstin", "address", "tier", "extraDiscount",
                                                                  "creditDays", "openingBalance", "salesman", "beat"})},
                                                {"value", either({text(), number()})}}))},
                     {"mostDetails", boolean()}}))
BRISKO_SHAPE(DuplicateGroup, object({{"name", text()}, {"copies", listOf(DuplicateCopy::shape())}}))
BRISKO_SHAPE(KhataView, object({{"parties", listOf(KhataPartyRow::shape())},
                                {"totalDue", number()},
                                {"collections", object({{"late", number()},
                                                        {"dueToday", number()},
                                                        {"rows", listOf(CollectionRow::shape())}})},
                                {"duplicateGroups", listOf(DuplicateGroup::shape())},
                                {"canSeeAll", boolean()}}))
BRISKO_SHAPE(KhataParty, object({{"id", text()},
                                 {"name", text()},
                                 {"phone", text()},
                                 {"email", text()},
                                 {"gstin", text()},
                                 {"address", text()},
                                 {"priceTier", text()},
                                 {"creditLimit", nullable(number())},
                                 {"creditDays", number()},
                                 {"extraDiscount", number()},
                                 {"openingBalance", number()},
                                 {"salesmanId", text()},
                                 {"beat", text()},
                                 {"visitDay", nullable(number())},
                                 {"remindedAt", nullable(text())}}))
BRISKO_SHAPE(PartyKhata, object({{"party", KhataParty::shape()},
                                 {"due", number()},
                                 {"ageing", AgeingBuckets::shape()},
                                 {"collection", CollectionSummary::shape()},
                                 {"ledger", listOf(LedgerEntry::shape())},
                                 {"staff", listOf(object({{"id", text()}, {"name", text()}}))},
                                 {"beats", listOf(text())},
                                 {"canChangeSalesman", boolean()},
                                 {"statementText", text()}}))
BRISKO_SHAPE(ReceiveOutcome, object({{"recorded", number()},
                                     {"leftOver", number()},
                                     opt("chequeNo", text()),
                                     {"tds", number()}}))
BRISKO_SHAPE(PartyReminder, object({{"link", text()}, {"text", text()}, {"id", text()}}))
BRISKO_SHAPE(PickerRow, object({{"id", text()},
                                {"name", text()},
                                {"phone", text()},
                                {"gstin", text()},
                                {"address", text()},
                                {"duplicateName", boolean()},
                                {"current", boolean()}}))
BRISKO_INLINE_SHAPE(PickerRows, listOf(PickerRow::shape()))
BRISKO_SHAPE(MergedParty, object({{"party", PartyRecord::shape()}, {"sales", listOf(SaleInput::shape())}}))

}  // namespace brisko::contract
