#pragma once
// Comma-separated text as the program writes it for spreadsheets.
#include <string>
#include <string_view>
#include <vector>

namespace brisko {

// One cell: in double quotes, inner quotes doubled.
void appendCsvCell(std::string& out, std::string_view text);
// Every cell quoted, cells joined by commas, rows by a line feed.
std::string toCSV(const std::vector<std::vector<std::string>>& rows);

}  // namespace brisko
