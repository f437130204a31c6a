#pragma once
// The e-invoice (IRN) and e-way bill upload files of one invoice, their
// checks, and the check of the numbers the portals give back.
//
// The files are built from the stored invoice, the business profile and the
// e-document form of the dialog ({fromPin, fromPlace, toPin, toPlace,
// distance, vehicleNo, transporterId, transporterName}). Amounts are the
// invoice's totals (billing/tax.hpp). Every function is pure.
#include <string>
#include <vector>

#include "core/json.hpp"
#include "shell/texts.hpp"

namespace brisko::gst {

enum class EDocKind { EInvoice, EwayBill };

struct EDocCheck {
  std::vector<Said> errors;    // block the download
  std::vector<Said> warnings;  // shown, do not block
};

// The errors and warnings of the invoice for the portal of `kind`, in the
// order the dialog lists them. No errors means the file may be written.
EDocCheck checkEDoc(const Value& invoice, const Value& business, const Value& form, EDocKind kind);
// {errors, warnings} as English texts, and errorsSaid / warningsSaid with
// the same sentences by catalogue key.
Json toJson(const EDocCheck& check);

// The e-invoice upload record: a list holding one document of the
// government's e-invoice schema 1.1. Optional members that would be empty
// are left out (the schema sets minimum lengths on them).
Json einvJson(const Value& invoice, const Value& business, const Value& form);
// The e-way bill bulk upload record {version, billLists: [one bill]}.
Json ewbJson(const Value& invoice, const Value& business, const Value& form);

// The first failing rule of the numbers pasted back from the portals
// ({ewbNo, irn, ackNo, signedQr}, spaces removed, empty ones not checked),
// or nothing when all hold.
std::optional<Said> checkPasteBack(const Value& pasted);

}  // namespace brisko::gst
