#pragma once
// Records for the GST file tests: GSTINs with a right check character, a
// business in Maharashtra, a sound B2B invoice and the e-document form that
// goes with it. Tests change one thing from these to show one rule.
#include <string>

#include "billing/gstin.hpp"
#include "core/json.hpp"

namespace brisko::gsttest {

// A GSTIN of `state` whose check character is right; `n` (0-9999) varies the PAN.
inline std::string gstinOf(const std::string& state, int n) {
  std::string digits = std::to_string(1000 + n % 9000);
  std::string first14 = state + "AAPFU" + digits + "F1Z";
  return first14 + gstinCheckChar(first14);
}

// The same GSTIN with a check character that fails.
inline std::string withWrongCheck(std::string gstin) {
  gstin.back() = gstin.back() == 'A' ? 'B' : 'A';
  return gstin;
}

inline const std::string kSellerGstin = gstinOf("27", 939);  // Maharashtra

inline Json business() {
  return {{"name", "Deshmukh Distributors"}, {"legalName", "Deshmukh Distributors Pvt Ltd"},
          {"gstin", kSellerGstin},           {"addrLine", "Plot 12, Market Yard"},
          {"address", "Plot 12, Market Yard, Pune, Maharashtra, 411037"},
          {"city", "Pune"},                  {"pin", "411037"},
          {"gstStatus", "registered"}};
}

inline Json line(const std::string& name, const std::string& hsn, double qty, double rate, double gstRate) {
  return {{"name", name}, {"hsn", hsn}, {"qty", qty}, {"unit", "pcs"}, {"rate", rate}, {"gstRate", gstRate}};
}

// A sale to a registered buyer in Maharashtra, worth more than ₹50,000.
inline Json invoice() {
  return {{"id", "inv_1"},
          {"no", "INV-0001"},
          {"date", "2025-08-05"},
          {"fy", "2025-26"},
          {"billTo", "Sharma Traders"},
          {"billPhone", "9822012345"},
          {"billAddress", "14, Station Road, Nashik 422001"},
          {"billGstin", gstinOf("27", 1234)},
          {"placeOfSupply", "27"},
          {"taxType", "cgst-sgst"},
          {"items", Json::array({line("Basmati rice 25kg", "10063020", 40, 1450, 5),
                                 line("Sunflower oil 15L", "15121110", 10, 1900, 5)})}};
}

inline Json form() {
  return {{"fromPin", "411037"}, {"fromPlace", "Pune"}, {"toPin", "422001"}, {"toPlace", "Nashik"},
          {"distance", 210},     {"vehicleNo", "MH12AB1234"}, {"transporterId", ""}, {"transporterName", ""}};
}

}  // namespace brisko::gsttest
