#pragma once
// Document numbers: invoices (prefix, the device's series letter and a
// padded sequence kept in the business state) and the other numbered
// documents (credit notes, debit notes, sales orders), whose next number is
// read off the numbers already given.
//
// Thread: the core thread for setInvoicePrefs; the rest is pure.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// A device's series letter: one capital A-Z, anything else is none ("").
std::string seriesLetter(std::string_view typed);

// The invoice numbering settings as they are to be used: prefix "INV-" and
// pad 4 unless set; a stored pad outside 1-8 is brought inside it.
struct InvoicePrefs {
  std::string prefix = "INV-";
  int pad = 4;
};
InvoicePrefs invoicePrefsOf(const Value& stored);

// {no, seq}: prefix + series letter + the sequence padded to `pad` digits.
// The sequence is the letter's entry of invoiceSeqBy (1 when missing) with a
// letter, else invoiceSeq (1 when missing or not a whole number from 1).
struct InvoiceNo {
  std::string no;
  double seq = 1;
};
InvoiceNo nextInvoiceNo(const State& state, std::string_view series);

// The next number of a kind: among `numbers`, those that are exactly
// prefix + series + digits are read; the next is prefix + series + (the
// largest + 1, at least 1) padded to 4 digits.
std::string nextDocNo(std::string_view prefix, const std::vector<std::string>& numbers, std::string_view series);

// nextDocNo that never gives a number twice: the business keeps, per prefix
// and series letter, the highest number it has given (docNoMarks), so the
// number of a deleted newest note is not given again. markDocNo records a
// number given into the change being built.
std::string nextDocNo(const State& state, std::string_view prefix, const std::vector<std::string>& numbers,
                      std::string_view series);
void markDocNo(const State& state, FieldChanges& changes, std::string_view prefix, std::string_view series,
               std::string_view no);

// Stores the given members of {prefix, pad} over invoicePrefs. A prefix may
// hold letters, digits, "/" and "-", at most 10, not starting with 0; pad is
// a whole number from 1 to 8; prefix, a series letter and pad digits fit in
// the portal's 16 characters. Bad input is refused with the sentence, and
// nothing is stored.
Result<bool> setInvoicePrefs(Store& store, const Json& patch);

}  // namespace brisko
