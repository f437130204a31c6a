/*
 * Finds the city and state of an Indian PIN code by asking a public postal directory. lookupPin
 * rejects malformed codes, then tries the answers remembered in this run, and only then fetches;
 * the reply goes through placeFromDirectoryAnswer. The result reaches the caller through `done`,
 * with nullopt for every kind of failure.
 */
#include "online/pin_directory.hpp"

#include <cstdlib>
#include <map>

#include "core/web_fetch.hpp"

namespace brisko {

std::string pinDirectoryBase() {
  const char* set = std::getenv("BRISKO_PIN_DIRECTORY_URL");
  // An environment value that is set but empty counts as unset.
  std::string base = set && *set ? set : "https://api.postalpincode.in";
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::optional<PinPlace> placeFromDirectoryAnswer(std::string_view body) {
  auto parsed = parseJson(body);
  if (!parsed.ok()) return std::nullopt;
  const Json& all = parsed.value();
  if (!all.is_array() || all.empty() || !all[0].is_object()) return std::nullopt;
  auto offices = all[0].find("PostOffice");
  if (offices == all[0].end() || !offices->is_array() || offices->empty() || !(*offices)[0].is_object()) {
    return std::nullopt;
  }
  const Json& first = (*offices)[0];
  auto text = [&first](const char* key) {
    auto it = first.find(key);
    return it != first.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  PinPlace place{text("District"), text("State")};
  // One of the two names is enough for a place; only when both are missing is there none.
  if (place.city.empty() && place.state.empty()) return std::nullopt;
  return place;
}

namespace {

bool isPinCode(const std::string& code) {
  if (code.size() != 6) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Answers of this run, found or not, by code.
std::map<std::string, std::optional<PinPlace>>& remembered() {
  static std::map<std::string, std::optional<PinPlace>> answers;
  return answers;
}

}  // namespace

void lookupPin(WebFetcher* web, const std::string& code, std::function<void(std::optional<PinPlace>)> done,
               std::chrono::milliseconds timeout) {
  // `done` may run before lookupPin returns, here and for a remembered code, so callers must be
  // ready for it beforehand.
  if (!isPinCode(code) || !web) return done(std::nullopt);
  if (auto known = remembered().find(code); known != remembered().end()) return done(known->second);
  web->get(pinDirectoryBase() + "/pincode/" + code, timeout,
           [code, done = std::move(done)](Result<WebResponse> answer) {
             // A failed request is not remembered, so the next lookup of the code asks again.
             if (!answer.ok() || answer.value().status != 200) return done(std::nullopt);
             auto place = placeFromDirectoryAnswer(answer.value().body);
             // An answer without a place is remembered too, which spares asking again about a code
             // the directory does not know.
             remembered()[code] = place;
             done(std::move(place));
           });
}

}  // namespace brisko
