/*
 * Makes ids, writes millisecond instants as local or UTC text, and turns date text into a display
 * form. The current time comes from the Clock passed in, and the today, month and now forms build
 * on localDateISO and isoInstant. fmtDate goes the other way: parseISODate checks the text, then a
 * readable instant is moved to its local day.
 */
#include "core/dates.hpp"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace brisko {

namespace {

constexpr char kBase36[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string toBase36(int64_t v) {
  // Without this, zero would skip the loop and give an empty text.
  if (v <= 0) return "0";
  std::string s;
  while (v > 0) {
    s.insert(s.begin(), kBase36[v % 36]);
    v /= 36;
  }
  return s;
}

std::tm localTm(int64_t ms) {
  // Rounds down before 1970, where plain division rounds towards zero: -1 ms gives -1000 / 1000 =
  // -1, not 0.
  std::time_t t = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

std::string uid(std::string_view prefix, Clock& clock, RandomSource& random) {
  std::string id(prefix);
  id.push_back('_');
  id += toBase36(clock.nowMs());
  for (int i = 0; i < 6; ++i) id.push_back(kBase36[random.next() % 36]);
  return id;
}

std::string localDateISO(int64_t ms) {
  const std::tm tm = localTm(ms);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::string todayISO(Clock& clock) { return localDateISO(clock.nowMs()); }

std::string nowHHMM(Clock& clock) {
  const int64_t ms = clock.nowMs();
  std::time_t t = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return buf;
}

std::string monthISO(Clock& clock) { return todayISO(clock).substr(0, 7); }

std::string isoInstant(int64_t ms) {
  const int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  // Stays within 0 to 999 because secs is rounded down: -1 ms gives secs -1 and millis 999.
  const int millis = static_cast<int>(ms - secs * 1000);
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return buf;
}

std::string nowISO(Clock& clock) { return isoInstant(clock.nowMs()); }

bool parseISODate(std::string_view text, int& year, int& month, int& day) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  auto num = [&](size_t from, size_t len, int& out) {
    auto r = std::from_chars(text.data() + from, text.data() + from + len, out);
    // The whole part must be digits to its end: "1x" stops at the x and is refused.
    return r.ec == std::errc() && r.ptr == text.data() + from + len;
  };
  if (!num(0, 4, year) || !num(5, 2, month) || !num(8, 2, day)) return false;
  // The month check also keeps kMonths[m - 1] in fmtDate within its twelve names.
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  return text.size() == 10 || text[10] == 'T' || text[10] == ' ';
}

std::string fmtDate(std::string_view date) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
  if (date.empty()) return "—";
  int y = 0, m = 0, d = 0;
  if (!parseISODate(date, y, m, d)) return std::string(date);
  if (date.size() > 10) {
    // An instant shows the local calendar date it falls on.
    std::tm tm{};
    // Cuts after the seconds, and timegm reads the rest as UTC: 2026-01-05T20:00:00Z in a zone
    // 5:30 ahead shows 6 Jan 2026. Text strptime refuses, such as one with a space for the T,
    // keeps its written date.
    std::string s(date.substr(0, 19));
    if (strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S", &tm)) {
      const std::time_t utc = timegm(&tm);
      const std::tm local = localTm(static_cast<int64_t>(utc) * 1000);
      y = local.tm_year + 1900;
      m = local.tm_mon + 1;
      d = local.tm_mday;
    }
  }
  return std::to_string(d) + " " + kMonths[m - 1] + " " + std::to_string(y);
}

}  // namespace brisko
