/*
 * Builds the next number for invoices and for other documents, and stores the invoice numbering
 * settings. Invoices use a counter in the state that already holds the number to give next. Other
 * documents take the larger of two readings, the highest number in the list passed in and the
 * highest mark kept in docNoMarks, and add one. Nothing here advances an invoice counter, and a
 * document mark moves only when markDocNo puts it into the caller's changes, so giving a number
 * and saving it belong in the same change.
 */
#include "billing/documents/numbering.hpp"

#include <algorithm>
#include <cmath>

#include "audit/audit.hpp"
#include "core/state.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr size_t kPrefixMost = 10;
// The GST portal takes invoice numbers of at most 16 characters.
constexpr size_t kNumberMost = 16;
constexpr int kPadLeast = 1, kPadMost = 8;
constexpr int kDocPad = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only what the GST portal accepts in an invoice number, and not starting
// with 0, which the portal refuses too.
bool prefixAllowed(std::string_view p) {
  // An empty prefix is allowed; the number then starts with the series letter or the padded
  // sequence.
  if (p.size() > kPrefixMost || (!p.empty() && p[0] == '0')) return false;
  return std::all_of(p.begin(), p.end(), [](char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == '-';
  });
}

// Pads with zeros but never cuts: with pad 4, 7 gives "0007" and 12345 stays "12345".
std::string padded(double seq, int pad) {
  std::string digits = std::to_string(static_cast<long long>(seq));
  if (digits.size() < static_cast<size_t>(pad)) digits.insert(0, static_cast<size_t>(pad) - digits.size(), '0');
  return digits;
}

// A counter as stored: a whole number from 1, else the start.
double counterOf(const Value* v) {
  if (!v || !v->is_number()) return 1;
  const double n = v->number();
  // The upper bound keeps the value exact as a double and within the long long that padded casts
  // to.
  return std::isfinite(n) && n >= 1 && n < 1e15 ? std::floor(n) : 1;
}

// The sequence of a number made of `head` and digits, else 0.
double sequenceOf(std::string_view no, std::string_view head) {
  // A number equal to the head alone has no digits and counts as 0. The digits check below also
  // keeps series apart: under head "CN-", "CN-A0003" leaves "A0003" and is ignored.
  if (no.size() <= head.size() || no.compare(0, head.size(), head) != 0) return 0;
  const std::string_view digits = no.substr(head.size());
  // Longer than a double counts exactly: such a number was never given by us.
  if (digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), isDigit)) return 0;
  return std::stod(std::string(digits));
}

// The highest number given under `head`, 0 when none is kept.
double markOf(const State& state, const std::string& head) {
  const Value& marks = state.value("docNoMarks");
  const Value* mark = marks.is_object() ? field(marks, head) : nullptr;
  return mark && mark->is_number() && std::isfinite(mark->number()) ? std::max(0.0, std::floor(mark->number())) : 0;
}

}  // namespace

std::string seriesLetter(std::string_view typed) {
  return typed.size() == 1 && typed[0] >= 'A' && typed[0] <= 'Z' ? std::string(typed) : std::string();
}

InvoicePrefs invoicePrefsOf(const Value& stored) {
  InvoicePrefs out;
  if (!stored.is_object()) return out;
  if (const Value* p = field(stored, "prefix"); p && p->is_string()) out.prefix = p->string();
  // Clamped before the cast, so a huge stored value cannot overflow int: 0 becomes 1, 12 becomes 8
  // and 5.7 becomes 5.
  if (const Value* pad = field(stored, "pad"); pad && pad->is_number() && std::isfinite(pad->number()))
    out.pad = static_cast<int>(std::clamp(std::floor(pad->number()), double(kPadLeast), double(kPadMost)));
  return out;
}

InvoiceNo nextInvoiceNo(const State& state, std::string_view series) {
  const InvoicePrefs prefs = invoicePrefsOf(state.value("invoicePrefs"));
  const std::string letter = seriesLetter(series);
  InvoiceNo out;
  if (letter.empty()) {
    out.seq = counterOf(&state.value("invoiceSeq"));
  } else {
    const Value& by = state.value("invoiceSeqBy");
    // Each letter counts on its own, so a letter without an entry starts at 1 whatever the other
    // counters say.
    out.seq = counterOf(by.is_object() ? field(by, letter) : nullptr);
  }
  out.no = prefs.prefix + letter + padded(out.seq, prefs.pad);
  return out;
}

std::string nextDocNo(std::string_view prefix, const std::vector<std::string>& numbers, std::string_view series) {
  const std::string head = std::string(prefix) + std::string(series);
  double largest = 0;
  // Gaps are not filled: 1, 2 and 5 lead to 6.
  for (const auto& n : numbers) largest = std::max(largest, sequenceOf(n, head));
  return head + padded(largest + 1, kDocPad);
}

std::string nextDocNo(const State& state, std::string_view prefix, const std::vector<std::string>& numbers,
                      std::string_view series) {
  const std::string head = std::string(prefix) + std::string(series);
  const std::string next = nextDocNo(prefix, numbers, series);
  const double marked = markOf(state, head);
  // With 6 the largest in the list and a mark of 7, next is 7, which is not above the mark, so 8
  // is given. With a mark of 6, next stands.
  return sequenceOf(next, head) > marked ? next : head + padded(marked + 1, kDocPad);
}

void markDocNo(const State& state, FieldChanges& changes, std::string_view prefix, std::string_view series,
               std::string_view no) {
  const std::string head = std::string(prefix) + std::string(series);
  const double given = sequenceOf(no, head);
  // A mark never goes down, and a number that does not fit the head reads as 0 and so changes
  // nothing.
  if (given <= markOf(state, head)) return;
  // The whole map is written back, so the marks of the other heads are copied along with the new
  // one.
  Json marks = state.value("docNoMarks").is_object() ? toJson(state.value("docNoMarks")) : Json::object();
  marks[head] = given;
  setChange(changes, "docNoMarks", Field::of(std::move(marks)));
}

Result<bool> setInvoicePrefs(Store& store, const Json& patch) {
  // The patch is laid over the stored settings, so a member that is absent or null keeps its
  // value.
  Json prefs = store.getState().value("invoicePrefs").is_object() ? toJson(store.getState().value("invoicePrefs"))
                                                                  : Json::object();
  if (const Json* p = field(patch, "prefix"); p && !p->is_null()) {
    if (!p->is_string() || !prefixAllowed(p->get<std::string>())) return keyedError("rt_err_prefix");
    prefs["prefix"] = *p;
  }
  if (const Json* pad = field(patch, "pad"); pad && !pad->is_null()) {
    // NAN fails every comparison in the next check, so a pad that is not a number is refused there
    // too.
    const double n = pad->is_number() ? pad->get<double>() : NAN;
    if (!(n >= kPadLeast && n <= kPadMost && n == std::floor(n))) return keyedError("rt_err_pad");
    prefs["pad"] = static_cast<int>(n);
  }
  // Room for a device's series letter too, so no device makes a number the portal refuses.
  const InvoicePrefs kept = invoicePrefsOf(*makeRecord(prefs));
  // Checked on the merged settings, since a new prefix may clash with a pad stored earlier. A
  // 10-character prefix, the letter and pad 5 make 16 and pass; pad 6 makes 17 and is refused,
  // with 5 named as the most.
  if (kept.prefix.size() + 1 + static_cast<size_t>(kept.pad) > kNumberMost)
    return keyedError("rt_err_number_long", {{"most", std::to_string(kNumberMost - 1 - kept.prefix.size())}});
  store.commit({{"invoicePrefs", Field::of(prefs)}});
  return true;
}

}  // namespace brisko
