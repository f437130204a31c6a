/*
 * Holds the starting values of the jewellery trade as JSON constants. Each is built on the first
 * call and handed out by reference afterwards, so callers share one unchanging copy.
 */
#include "jewellery/defaults.hpp"

#include <tuple>

namespace brisko {

const Json& defaultPurities() {
  static const Json purities = [] {
    // The factor is the metal's fineness as a fraction of 1: 18K is 18 parts in 24, or 0.75.
    const std::tuple<const char*, const char*, double> rows[] = {
        {"Gold", "24K", 0.999}, {"Gold", "22K", 0.916},       {"Gold", "18K", 0.75},
        {"Gold", "14K", 0.585}, {"Silver", "999", 0.999},     {"Silver", "925", 0.925},
        {"Platinum", "950", 0.95},
    };
    Json out = Json::array();
    for (const auto& [metal, label, factor] : rows)
      out.push_back({{"metal", metal}, {"label", label}, {"factor", factor}});
    return out;
  }();
  return purities;
}

const Json& jewelleryMetals() {
  static const Json metals = {"Gold", "Silver", "Platinum", "Diamond", "Other"};
  return metals;
}

const Json& defaultJewelleryConfig() {
  // Calling defaultPurities() here builds that list first if need be, so the order of calls does
  // not matter; the config holds its own copy.
  static const Json config = {
      {"rates", Json::array()},      {"purities", defaultPurities()}, {"defaultGstRate", 3},
      {"makingMode", "percent"},     {"makingRate", 0},               {"wastageDefault", 0},
      {"hallmarkRequired", true},
  };
  return config;
}

}  // namespace brisko
