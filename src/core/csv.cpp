/*
 * Builds quoted spreadsheet text by appending each cell to one string.
 */
#include "core/csv.hpp"

namespace brisko {

void appendCsvCell(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string toCSV(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Separators go before all but the first, so the text has no final line feed.
    if (r) out.push_back('\n');
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (c) out.push_back(',');
      appendCsvCell(out, rows[r][c]);
    }
  }
  return out;
}

}  // namespace brisko
