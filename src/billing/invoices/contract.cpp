/*
 * Describes the JSON records that the invoice operations exchange: what is sent to make an
 * invoice, its payment, the stored form, and the smaller records for e-document numbers and for
 * turning sales into invoices. Two helpers build the longer member lists, and the shapes below
 * them are put together from the results. The line shape is nested in the new, stored and draft
 * invoices, so a change to a line member reaches all three. A new invoice has only optional
 * members, while a stored one must also carry its id, number, year and party fields, with the tax
 * type narrowed to two words.
 */
#include "billing/invoices/contract.hpp"

#include "billing/party/contract.hpp"

namespace brisko::contract {

using namespace shapes;

namespace {

// Takes the list by value and appends to that copy, so callers can pass a braced list or move one
// in. Names are grouped by value type, and a name put in the wrong group gets the wrong type.
// Nothing looks for repeats, so a name must not be in the starting list as well. An invoice line
// starts with 5 members and gains 9 texts, 13 numbers and 2 flags, 29 in all.
std::vector<Member> withOptional(std::vector<Member> members, std::initializer_list<const char*> texts,
                                 std::initializer_list<const char*> numbers, std::initializer_list<const char*> flags) {
  for (const char* t : texts) members.push_back(opt(t, text()));
  for (const char* n : numbers) members.push_back(opt(n, number()));
  for (const char* f : flags) members.push_back(opt(f, boolean()));
  return members;
}

// The optional members an invoice has whether sent or stored.
std::vector<Member> invoiceMembers(std::vector<Member> members) {
  // Adds 14 members to whatever the caller requires: a new invoice goes from 6 to 20, a stored one
  // from 9 to 23 before its own 7 extras. A member added here is accepted in both.
  return withOptional(std::move(members),
                      {"billAddress", "billEmail", "placeOfSupply", "note", "shipTo", "bankAccountId", "saleId",
                       "dueDate", "supplyType"},
                      {"shipping", "packaging", "otherCharges"}, {"roundOff", "reverseCharge"});
}

}  // namespace

// Line members as stored; the jewellery ones are filled by the jewellery form.
BRISKO_SHAPE(InvoiceLine,
             object(withOptional({opt("name", text()), opt("hsn", text()), opt("qty", number()),
                                  opt("rate", number()), opt("gstRate", number())},
                                 {"unit", "productId", "desc", "batch", "exp", "metal", "purity", "huid",
                                  "certificate"},
                                 {"discount", "discPct", "cessRate", "packSize", "mrp", "grossWt", "stoneWt",
                                  "netWt", "metalRate", "makingCharge", "wastagePct", "wastageValue", "stoneValue"},
                                 {"free", "scheme"})))
// taxType is the form's choice, used only when the states do not decide it.
BRISKO_SHAPE(NewInvoice, object(invoiceMembers({opt("date", text()), opt("billTo", text()), opt("billPhone", text()),
                                                opt("billGstin", text()), opt("taxType", text()),
                                                opt("items", listOf(InvoiceLine::shape()))})))
// mode credit covers "Part paid": paidNow is what came now, in paidMode.
BRISKO_SHAPE(InvoicePayment, object({opt("mode", oneOf({"cash", "upi", "credit"})), opt("paidNow", number()),
                                     opt("paidMode", oneOf({"cash", "upi", "bank", "cheque"})),
                                     opt("godownId", text()), opt("cheque", ChequeForm::shape())}))
BRISKO_SHAPE(StoredInvoice,
             object(withOptional(invoiceMembers({{"id", text()},
                                                 {"no", text()},
                                                 {"date", text()},
                                                 {"fy", text()},
                                                 {"billTo", text()},
                                                 {"billPhone", text()},
                                                 {"billGstin", text()},
                                                 {"taxType", oneOf({"cgst-sgst", "igst"})},
                                                 {"items", listOf(InvoiceLine::shape())}}),
                                 {"irn", "ackNo", "ackDate", "signedQr", "ewbNo", "ewbValidTill"}, {"paidAmount"},
                                 {})))
BRISKO_SHAPE(InvoiceEDoc, object({opt("ewbNo", text()), opt("ewbValidTill", text()), opt("irn", text()),
                                  opt("ackNo", text()), opt("ackDate", text()), opt("signedQr", text())}))
BRISKO_SHAPE(SaleToInvoice,
             object({{"id", text()}, {"date", text()}, {"customer", text()}, {"amount", number()}}))
BRISKO_INLINE_SHAPE(SalesToInvoice, listOf(SaleToInvoice::shape()))
BRISKO_SHAPE(InvoiceDraft, object({{"saleId", text()},
                                   {"billTo", text()},
                                   {"date", text()},
                                   {"items", listOf(InvoiceLine::shape())}}))

}  // namespace brisko::contract
