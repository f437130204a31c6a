#pragma once
// The Indian postal PIN-code directory: a public service that names the
// district and state of a six-digit PIN code, so forms can fill city and
// state for the user. Any failure simply gives nothing; the user types them.
//
// Thread: core thread only.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace brisko {

class WebFetcher;

struct PinPlace {
  std::string city;   // the district of the first post office
  std::string state;
};

// Where the directory is asked: the environment's BRISKO_PIN_DIRECTORY_URL
// (tests point it at a local stand-in), else the public service.
std::string pinDirectoryBase();

// Reads the directory's answer for one code: the first post office of the
// first result, or nothing when the code is unknown or the answer is odd.
std::optional<PinPlace> placeFromDirectoryAnswer(std::string_view body);

// Looks up `code`. Only six digits are asked about; answers (found or not)
// are remembered for the run, failures are not. `done` runs once on the core
// thread with the place, or nothing.
void lookupPin(WebFetcher* web, const std::string& code, std::function<void(std::optional<PinPlace>)> done,
               std::chrono::milliseconds timeout = std::chrono::seconds(8));

}  // namespace brisko
