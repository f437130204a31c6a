/*
 * Checks a cheque form field by field and gives either a pending cheque or the key of the first
 * refusal; chequeJson then lays that answer out as JSON, adding the English sentence.
 */
#include "billing/party/cheques.hpp"

#include "core/dates.hpp"
#include "core/records.hpp"
#include "shell/texts.hpp"

namespace brisko {

Json blankCheque() { return {{"no", ""}, {"bank", ""}, {"date", ""}}; }

ChequeRead chequeOf(const Json& form, std::string_view today) {
  ChequeRead read;
  std::string no;
  // Digits past the sixth are dropped, not refused: 12-34 5678 reads as 123456.
  for (char c : textField(form, "no"))
    if (c >= '0' && c <= '9' && no.size() < 6) no.push_back(c);
  std::string date = trimText(textField(form, "date"));
  if (date.empty()) date = today;
  int y = 0, m = 0, d = 0;
  const bool dated = date.size() == 10 && parseISODate(date, y, m, d);
  // Text comparison orders the days correctly only because ISO dates run from year to day, so
  // today must be ISO too. Set before the refusals, so a refused cheque carries it as well.
  read.postDated = dated && date > today;
  if (no.size() != 6) {
    read.error = "kh_err_cheque_no";
    return read;
  }
  if (!dated) {
    read.error = "kh_err_cheque_date";
    return read;
  }
  read.cheque = {{"no", no}};
  if (const std::string bank = trimText(textField(form, "bank")); !bank.empty()) read.cheque["bank"] = bank;
  read.cheque["date"] = date;
  read.cheque["status"] = "pending";
  return read;
}

Json chequeJson(const ChequeRead& read) {
  Json out = Json::object();
  if (!read.cheque.is_null()) out["cheque"] = read.cheque;
  if (!read.error.empty()) {
    out["error"] = Said{read.error}.english();
    out["errorKey"] = read.error;
  }
  out["postDated"] = read.postDated;
  return out;
}

}  // namespace brisko
