#pragma once
// The monthly GSTR-1 return file, in the portal's offline-tool JSON shape:
// B2B, B2C large and small, credit notes to registered and unregistered
// buyers, the HSN summary split into its B2B and B2C tables, and the
// documents issued.
//
// Pure: reads the records it is given and changes nothing.
#include <string>
#include <vector>

#include "core/json.hpp"
#include "shell/texts.hpp"

namespace brisko::gst {

// The portal's offline tool takes at most this many line items in one file
// (rate rows of invoices and notes, B2C small rows, HSN rows and document
// ranges); a larger return is sent as several files of the same period.
inline constexpr size_t kGstr1ItemsPerFile = 19000;

struct Gstr1Input {
  // Every invoice and credit note the business has; those dated in `month`
  // are filed, the others still name the invoice a note or sale belongs to.
  std::vector<const Value*> invoices, creditNotes;
  const Value* business = nullptr;
  std::string month;  // YYYY-MM
  // Counter sales without an invoice are filed only when these are given.
  bool withCounterSales = false;
  std::vector<const Value*> sales, products;
};

struct Gstr1Counts {
  size_t b2b = 0, b2cl = 0, b2cs = 0, cdnr = 0, cdnur = 0;
};

struct Gstr1Result {
  Json json;                   // the whole return: the one file to upload when `files` is empty
  std::vector<Json> files;     // above the portal's limit: the files to upload instead, each under it
  std::vector<Said> warnings;  // without repeats, in the order found
  Gstr1Counts counts;
  size_t lineItems = 0;        // counted as the portal counts them
};

Gstr1Result gstr1Json(const Gstr1Input& input, size_t itemsPerFile = kGstr1ItemsPerFile);
// {json, files, warnings, warningsSaid, counts, lineItems}
Json toJson(const Gstr1Result& result);

}  // namespace brisko::gst
