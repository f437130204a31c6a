#pragma once
// Pieces every printed document shares: its texts in the document's
// language, the business's contact line and the short reference of a record.
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

// A catalogue text in `lang` with its placeholders filled (English when the
// language lacks it).
std::string say(std::string_view lang, std::string_view key, const Json& params = Json::object());

// The business's address and " · {dial code} {phone}", either alone when the
// other is missing, "" when both are.
std::string contactLine(const Value& business);

// The last six characters of an id, as it ends (for file names), and in
// capitals (as printed).
std::string lastSixOf(std::string_view id);
std::string upperAscii(std::string text);

// The session's language of the open business's state value `lang`.
std::string docLanguage(const Value& lang);

}  // namespace brisko
