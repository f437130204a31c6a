#pragma once
// A cheque as the receive-payment form takes it. Pure.
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// The empty form: {no "", bank "", date ""}.
Json blankCheque();

// The form {no, bank, date} read as a cheque: the number keeps its digits,
// at most six, and must then be exactly six ("kh_err_cheque_no"); the bank
// is trimmed and kept when given; the date is today when empty and must be
// a date ("kh_err_cheque_date"). Answers {cheque: {no, bank?, date, status
// "pending"}, postDated} or {error: the English sentence, errorKey, postDated}.
struct ChequeRead {
  Json cheque;        // null when refused
  std::string error;  // the catalogue key of the refusal
  bool postDated = false;
};
ChequeRead chequeOf(const Json& form, std::string_view today);
Json chequeJson(const ChequeRead& read);

}  // namespace brisko
