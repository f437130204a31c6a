#pragma once
// The pieces every printed document is made of: escaping what people typed,
// the picture addresses a page may show, and the page around a document's
// body. Pure.
#include <string>
#include <string_view>

namespace brisko {

// Text made safe for an HTML page: & < > " and ' become entities, so a
// name like `<b>A&B</b>` prints as typed, in element text and inside a
// quoted attribute alike.
std::string esc(std::string_view text);

// A picture address a document may show: a data:image/ address or an
// https: address, as given (escape it with `esc`); anything else (a
// javascript: address, a file path) gives "" so the page shows no picture.
std::string printableImageAddress(std::string_view address);

struct ShellOptions {
  std::string lang = "en";  // the page's language attribute
  std::string extraStyle;   // more CSS after the shell's own
  bool autoPrint = true;    // print itself 350 ms after loading (off for previews)
};

// A complete page for a slip (a counter receipt): at most 300 px wide with
// 12 px padding, Arial, 1 px table borders, headline 19 px and table text
// 11 px. `title` is escaped here; `body` is markup the caller built from
// escaped parts.
std::string shell(std::string_view title, std::string_view body, const ShellOptions& options = {});

}  // namespace brisko
