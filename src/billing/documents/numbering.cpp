#include "billing/documents/numbering.hpp"

#include <algorithm>
#include <cmath>

#include "core/state.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

constexpr size_t kPrefixMost = 10;
constexpr int kPadLeast = 1, kPadMost = 8;
constexpr int kDocPad = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool prefixAllowed(std::string_view p) {
  if (p.size() > kPrefixMost) return false;
  return std::all_of(p.begin(), p.end(), [](char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
  });
}

std::string padded(double seq, int pad) {
  std::string digits = std::to_string(static_cast<long long>(seq));
  if (digits.size() < static_cast<size_t>(pad)) digits.insert(0, static_cast<size_t>(pad) - digits.size(), '0');
  return digits;
}

// A counter as stored: a whole number from 1, else the start.
double counterOf(const Value* v) {
  if (!v || !v->is_number()) return 1;
  const double n = v->number();
  return std::isfinite(n) && n >= 1 && n < 1e15 ? std::floor(n) : 1;
}

}  // namespace

std::string seriesLetter(std::string_view typed) {
  return typed.size() == 1 && typed[0] >= 'A' && typed[0] <= 'Z' ? std::string(typed) : std::string();
}

InvoicePrefs invoicePrefsOf(const Value& stored) {
  InvoicePrefs out;
  if (!stored.is_object()) return out;
  if (const Value* p = field(stored, "prefix"); p && p->is_string()) out.prefix = p->string();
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
    out.seq = counterOf(by.is_object() ? field(by, letter) : nullptr);
  }
  out.no = prefs.prefix + letter + padded(out.seq, prefs.pad);
  return out;
}

std::string nextDocNo(std::string_view prefix, const std::vector<std::string>& numbers, std::string_view series) {
  const std::string head = std::string(prefix) + std::string(series);
  double largest = 0;
  for (const auto& n : numbers) {
    if (n.size() <= head.size() || n.compare(0, head.size(), head) != 0) continue;
    const std::string_view digits = std::string_view(n).substr(head.size());
    // Longer than a double counts exactly: such a number was never given by us.
    if (digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), isDigit)) continue;
    largest = std::max(largest, std::stod(std::string(digits)));
  }
  return head + padded(largest + 1, kDocPad);
}

Result<bool> setInvoicePrefs(Store& store, const Json& patch) {
  Json prefs = store.getState().value("invoicePrefs").is_object() ? toJson(store.getState().value("invoicePrefs"))
                                                                  : Json::object();
  if (const Json* p = field(patch, "prefix"); p && !p->is_null()) {
    if (!p->is_string() || !prefixAllowed(p->get<std::string>())) return keyedError("rt_err_prefix");
    prefs["prefix"] = *p;
  }
  if (const Json* pad = field(patch, "pad"); pad && !pad->is_null()) {
    const double n = pad->is_number() ? pad->get<double>() : NAN;
    if (!(n >= kPadLeast && n <= kPadMost && n == std::floor(n))) return keyedError("rt_err_pad");
    prefs["pad"] = static_cast<int>(n);
  }
  store.commit({{"invoicePrefs", Field::of(prefs)}});
  return true;
}

}  // namespace brisko
