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
  bool autoPrint = true;    // print itself 350 ms after loading (off for previews and PDF)
  // A wide page (invoices, notes, statements) is laid out for paper; a slip
  // (a counter receipt) is not.
  bool wide = false;
  double widthMm = 210;       // wide: the paper asked for (see widePaper)
  double paperHeightMm = 0;   // wide: 0 gives the paper's usual height
  double marginMm = 12;       // wide: the printed margin
};

// The paper a wide page prints on, in mm: 297 wide for a width of 280 or
// more, 210 for 200 or more, 148 for 100 or more, else 210; the height as
// given, else 297 for paper 200 wide or more and 210 below.
struct Paper {
  double widthMm, heightMm;
};
Paper widePaper(double widthMm, double heightMm = 0);

// A complete page. A slip is at most 300 px wide with 12 px padding,
// headline 19 px and table text 11 px. A wide page holds its body in a sheet
// of class `page` the size of the paper, on a grey ground on screen only;
// print uses the same paper size and margin; headline 26 px, table 13 px.
// Both are Arial with the bundled Devanagari and Bengali fonts after it, so
// names typed in Hindi, Marathi or Bengali never print as boxes, and have
// 1 px table borders. `title` is escaped here; `body` is markup the caller
// built from escaped parts.
std::string shell(std::string_view title, std::string_view body, const ShellOptions& options = {});

}  // namespace brisko
