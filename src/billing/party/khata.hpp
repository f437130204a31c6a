#pragma once
// The khata's screens as whole answers: the party list with collections
// and duplicates, one party's khata, receiving money from the form,
// reminding, and the party picker of the bill forms. Every figure the
// screens show is worked out here; the texts come in the session's
// language or as catalogue keys the page says.
//
// Thread: the core thread.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class State;
class Store;

// The key of a credit buyer that is no party yet.
std::string unsavedKey(std::string_view buyerName);

// The party list (searched by name or phone), collections and duplicates,
// as the session may see them (a salesman sees only his own parties).
Json khataView(const State& state, std::string_view search, std::string_view today);

// The id of the party a list key names, saving an unsaved buyer first
// (created today).
Result<std::string> saveUnsavedParty(Store& store, std::string_view key);

// One party's khata. Refused for an unknown party or one the salesman
// login does not serve.
Result<Json> partyKhata(const State& state, std::string_view id, std::string_view today);

// The receive-payment form's "Receive": the amount and the TDS part under
// one receipt group, spread over the party's dues.
Result<Json> receiveFromParty(Store& store, std::string_view id, const Json& receipt);

// "Remind": saves an unsaved party, marks it reminded today and gives the
// WhatsApp link with the reminder text.
Result<Json> remindParty(Store& store, std::string_view key);

// The customer field's suggestions: at most 15 parties matching the text.
Json partyPicker(const State& state, std::string_view text, std::string_view linkedId);

}  // namespace brisko
