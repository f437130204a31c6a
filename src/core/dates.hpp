#pragma once
// Identifiers, calendar dates and instants.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/clock.hpp"

namespace brisko {

// prefix + "_" + milliseconds in base 36 + six random base-36 characters.
std::string uid(std::string_view prefix, Clock& clock, RandomSource& random);

// Local calendar date "YYYY-MM-DD" of an instant (process time zone).
std::string localDateISO(int64_t ms);
std::string todayISO(Clock& clock);
// Local clock time "HH:MM" now, the time a sale or a movement is stamped with.
std::string nowHHMM(Clock& clock);
// Local month "YYYY-MM".
std::string monthISO(Clock& clock);
// ISO-8601 UTC instant with milliseconds, "2026-01-05T10:20:30.123Z".
std::string isoInstant(int64_t ms);
std::string nowISO(Clock& clock);

// Short Indian English date "5 Jan 2026"; "—" for empty text. A date or
// instant that cannot be read is returned as it is.
std::string fmtDate(std::string_view date);

// Reads "YYYY-MM-DD" (or the date part of an instant). False when unreadable.
bool parseISODate(std::string_view text, int& year, int& month, int& day);

}  // namespace brisko
