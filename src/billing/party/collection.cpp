/*
 * Turns a party's open amounts into due dates, age bands and message texts. Dates become whole day
 * numbers first, so credit days and lateness are plain addition and subtraction, and dateOfDay
 * turns a due day back into text. collectionOf counts from the due date, ageing from the record's
 * own date. The reminder is built from a Collection the caller has already worked out, the
 * statement from a finished Ledger, and both pass through joinLines.
 */
#include "billing/party/collection.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "billing/party/words.hpp"
#include "core/dates.hpp"
#include "core/money.hpp"
#include "core/records.hpp"

namespace brisko {

namespace {

// Howard Hinnant's days-from-civil, on the proleptic Gregorian calendar.
long daysFromCivil(long y, unsigned m, unsigned d) {
  // The year is counted from March, which puts a leap day at its end. 1970-01-01 becomes year
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

struct Dated {
  double amount;
  std::string date;
};

// The opening due and every open balance of the party's sales, with their dates.
std::vector<Dated> openAmounts(const Value& party, const Refs& sales) {
  // Settled sales and an opening due of 0 or less are left out, so callers see positive amounts
  // only.
  std::vector<Dated> out;
  if (const double opening = openingDue(party); opening > 0) out.push_back({opening, textField(party, "createdDate")});
  for (const Value* s : partySales(party, sales))
    if (const double b = saleBalance(*s); b > 0) out.push_back({b, textField(*s, "date")});
  return out;
}

std::string amountText(double x) { return inr(x); }

bool endsWithJi(std::string_view name) {
  const std::string key = nameKey(name);
  if (key == "ji") return true;
  // The space is needed: "asha ji" counts, "balaji" does not.
  return key.size() > 3 && key.compare(key.size() - 3, 3, " ji") == 0;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  bool lastEmpty = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool empty = lines[i].empty();
    // Blank lines in a row become one: a statement without entries would otherwise show two
    // between its heading and the due.
    if (empty && lastEmpty) continue;
    if (i) out += "\n";
    out += lines[i];
    lastEmpty = empty;
  }
  return out;
}

}  // namespace

std::optional<long> dayNumberOf(std::string_view date) {
  int y = 0, m = 0, d = 0;
  if (!parseISODate(date, y, m, d)) return std::nullopt;
  return daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

std::string dateOfDay(long z) {
  z += 719468;
  // Below zero 146096 is taken off so that the division rounds down, not towards zero, and doe
  // stays within 0 to 146096.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04ld-%02u-%02u", y + (m <= 2), m, d);
  return buf;
}

Collection collectionOf(const Value& party, const Refs& sales, std::string_view today) {
  Collection c;
  const auto t = dayNumberOf(today);
  const Value* days = field(party, "creditDays");
  // Missing, non-numeric or non-positive credit days mean due on the record's own date. The cap
  // keeps the cast to long in range; a fraction is cut off.
  const long credit = days && days->is_number() && days->number() > 0 ? static_cast<long>(std::min(days->number(), 36500.0)) : 0;
  long nextDay = 0;
  for (const auto& [amount, date] : openAmounts(party, sales)) {
    c.due += amount;
    const auto d = dayNumberOf(date);
    if (!d || !t) continue;  // an undated record is owed, but never falls due
    const long dueDay = *d + credit;
    // nextDue takes the earliest date, even one already past; while its text is empty, nextDay
    // holds nothing to compare with.
    if (c.nextDue.empty() || dueDay < nextDay) {
      nextDay = dueDay;
      c.nextDue = dateOfDay(dueDay);
    }
    // With today as day 100, a due day of 99 is one day late, 100 goes to dueToday, 101 to 107 go
    // to dueWeek, and 108 shows only in due and possibly nextDue.
    if (dueDay < *t) {
      c.overdue += amount;
      c.lateDays = std::max(c.lateDays, *t - dueDay);
    } else if (dueDay == *t) {
      c.dueToday += amount;
    } else if (dueDay <= *t + 7) {
      c.dueWeek += amount;
    }
  }
  c.due = roundPlain(c.due);
  c.overdue = roundPlain(c.overdue);
  c.dueToday = roundPlain(c.dueToday);
  c.dueWeek = roundPlain(c.dueWeek);
  return c;
}

Json collectionJson(const Collection& c) {
  Json out = {{"due", c.due},           {"overdue", c.overdue},   {"dueToday", c.dueToday},
              {"dueWeek", c.dueWeek},   {"lateDays", c.lateDays}};
  if (!c.nextDue.empty()) out["nextDue"] = c.nextDue;
  return out;
}

Ageing ageing(const Refs& sales, std::string_view today, double openingDueAmount, std::string_view openingDate) {
  Ageing a;
  const auto t = dayNumberOf(today);
  auto add = [&](double amount, std::string_view date) {
    // Written as a negation so that NaN is skipped as well.
    if (!(amount > 0)) return;
    const auto d = dayNumberOf(date);
    // An amount without a readable date lands in the youngest band, as does a future one, whose
    // days are negative. Day 30 is still the first band, day 31 the second.
    const long days = d && t ? *t - *d : 0;
    (days <= 30 ? a.d0_30 : days <= 60 ? a.d31_60 : days <= 90 ? a.d61_90 : a.d90p) += amount;
  };
  add(openingDueAmount, openingDate);
  for (const Value* s : sales) add(saleBalance(*s), textField(*s, "date"));
  a.d0_30 = roundPlain(a.d0_30);
  a.d31_60 = roundPlain(a.d31_60);
  a.d61_90 = roundPlain(a.d61_90);
  a.d90p = roundPlain(a.d90p);
  return a;
}

Json ageingJson(const Ageing& a) {
  return {{"d0_30", a.d0_30}, {"d31_60", a.d31_60}, {"d61_90", a.d61_90}, {"d90p", a.d90p}};
}

std::string reminderText(std::string_view partyName, double due, const Collection& c, const Value& business,
                         std::string_view lang) {
  const std::string name = trimText(partyName);
  const std::string shop = trimText(textField(business, "name"));
  const std::string upi = trimText(textField(business, "upiId"));
  std::vector<std::string> lines;
  lines.push_back(sayIn(lang, endsWithJi(name) ? "kh_remind_hello_ji" : "kh_remind_hello", {{"name", name}}));
  lines.push_back(shop.empty() ? sayIn(lang, "kh_remind_from_us") : sayIn(lang, "kh_remind_from", {{"business", shop}}));
  lines.push_back("");
  lines.push_back(sayIn(lang, "kh_remind_due", {{"due", amountText(due)}}));
  // One line at most about timing, the most pressing first. When the week line is reached nothing
  // is late or due today, so nextDue is the date that line needs.
  if (c.overdue > 0)
    lines.push_back(c.lateDays == 1 ? sayIn(lang, "kh_remind_late_1", {{"amount", amountText(c.overdue)}})
                                    : sayIn(lang, "kh_remind_late",
                                            {{"amount", amountText(c.overdue)}, {"n", std::to_string(c.lateDays)}}));
  else if (c.dueToday > 0)
    lines.push_back(sayIn(lang, "kh_remind_today", {{"amount", amountText(c.dueToday)}}));
  else if (c.dueWeek > 0)
    lines.push_back(sayIn(lang, "kh_remind_week", {{"amount", amountText(c.dueWeek)}, {"date", fmtDate(c.nextDue)}}));
  if (!upi.empty()) {
    lines.push_back("");
    lines.push_back(sayIn(lang, "kh_remind_upi", {{"upi", upi}}));
  }
  lines.push_back("");
  lines.push_back(sayIn(lang, "kh_remind_thanks"));
  return joinLines(lines);
}

std::string statementText(std::string_view partyName, const Ledger& ledger, double due, const Value& business,
                          std::string_view lang) {
  const std::string shop = trimText(textField(business, "name"));
  const std::string upi = trimText(textField(business, "upiId"));
  std::vector<std::string> lines;
  lines.push_back("*" + (shop.empty() ? sayIn(lang, "kh_stmt_title") : shop) + "*");
  lines.push_back(sayIn(lang, "kh_stmt_khata", {{"party", trimText(partyName)}}));
  lines.push_back("");
  // For 40 entries the start is index 25. The lines print the entry's own balance, so nothing is
  // summed again here.
  const size_t from = ledger.size() > 15 ? ledger.size() - 15 : 0;
  for (size_t i = from; i < ledger.size(); ++i) {
    const LedgerEntry& e = ledger[i];
    const std::string money = e.debit > 0 ? "+" + amountText(e.debit) : "-" + amountText(e.credit);
    lines.push_back(fmtDate(e.date) + "  " + e.refText + "  " + money + "  = " + amountText(e.balance));
  }
  lines.push_back("");
  lines.push_back(sayIn(lang, "kh_stmt_due", {{"due", amountText(due)}}));
  // Unlike the reminder, the statement gives the UPI id only when something is owed.
  if (due > 0 && !upi.empty()) lines.push_back(sayIn(lang, "kh_remind_upi", {{"upi", upi}}));
  return joinLines(lines);
}

}  // namespace brisko
