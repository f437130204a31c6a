/*
 * Wraps a document's body markup in a complete HTML page and offers the helpers that prepare what
 * goes into it. shell picks one of two stylesheets: a narrow slip, or a wide sheet whose size
 * comes from widePaper and is used both for the sheet on screen and for the printed page. Text and
 * picture addresses must go through esc before they reach shell, which escapes only the title and
 * the language. The functions keep no state, so each result depends on its arguments alone.
 */
#include "billing/documents/page.hpp"

#include <cmath>

#include "core/json.hpp"

namespace brisko {

// One pass over the input, so the ampersand of an entity just written is not escaped again. Text
// that is already escaped would be escaped twice, so call it once, where the text enters the
// markup.
std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string printableImageAddress(std::string_view address) {
  if (startsWithIgnoringCase(address, "data:image/") || startsWithIgnoringCase(address, "https://"))
    return std::string(address);
  return {};
}

Paper widePaper(double widthMm, double heightMm) {
  // Widths snap down to a known paper: 250 gives 210 and 150 gives 148. Below 100, and for NaN,
  // which fails each comparison, the result is 210.
  const double width = widthMm >= 280 ? 297 : widthMm >= 200 ? 210 : widthMm >= 100 ? 148 : 210;
  // The usual height follows the snapped width, not the one asked for: 210 gives 297 and 148 gives
  // 210. The finite check turns away infinity, which would pass the first test.
  const double height = heightMm > 0 && std::isfinite(heightMm) ? heightMm : width >= 200 ? 297 : 210;
  return {width, height};
}

namespace {

// The fonts ship beside the page, so a printed name in Hindi, Marathi or
// Bengali never falls back to whatever the printing machine happens to have.
constexpr const char* kFonts =
    "@font-face{font-family:'Noto Sans Devanagari';src:url('/fonts/NotoSansDevanagari-Regular.woff2') "
    "format('woff2');font-display:block}"
    "@font-face{font-family:'Noto Sans Bengali';src:url('/fonts/NotoSansBengali-Regular.woff2') "
    "format('woff2');font-display:block}";
constexpr const char* kFontStack = "Arial,'Noto Sans Devanagari','Noto Sans Bengali',sans-serif";

std::string mm(double v) { return jsNumberText(v) + "mm"; }

// Sets no @page rule, so the size and margin of the paper are left to the printer.
std::string slipStyle() {
  return std::string("body{margin:0 auto;max-width:300px;padding:12px;font-family:") + kFontStack +
         ";font-size:12px;color:#000;background:#fff}"
         "h1{font-size:19px;margin:0 0 4px}"
         "table{width:100%;border-collapse:collapse;font-size:11px}"
         "td,th{border:1px solid #ccc;padding:3px 4px}"
         ".c{text-align:center}.r{text-align:right}.muted{color:#555}"
         ".rule{border:0;border-top:1px dashed #000;margin:8px 0}"
         ".row{display:flex;justify-content:space-between;gap:8px;margin:2px 0}"
         ".total{font-size:16px;font-weight:bold}"
         ".qr{display:block;margin:8px auto 4px;width:120px;height:120px}"
         "@media print{body{padding:0}}";
}

std::string wideStyle(const ShellOptions& o) {
  const Paper paper = widePaper(o.widthMm, o.paperHeightMm);
  // A margin of 0 is kept as a real choice; a negative, NaN or infinite one becomes 12.
  const double margin = o.marginMm >= 0 && std::isfinite(o.marginMm) ? o.marginMm : 12;
  // The margin is written twice: as the @page margin for paper and as the sheet's padding for the
  // screen. The print rules at the end set the padding to 0, otherwise paper would show both.
  return "@page{size:" + mm(paper.widthMm) + " " + mm(paper.heightMm) + ";margin:" + mm(margin) +
         "}"
         "html{background:#e5e7eb}"
         "body{margin:0;padding:16px 0;font-family:" +
         kFontStack +
         ";font-size:12px;color:#000}"
         ".page{width:" +
         mm(paper.widthMm) + ";min-height:" + mm(paper.heightMm) + ";padding:" + mm(margin) +
         ";margin:0 auto;background:#fff;box-shadow:0 1px 4px rgba(0,0,0,.25)}"
         "h1{font-size:26px;margin:0 0 4px}"
         "table{width:100%;border-collapse:collapse;font-size:13px}"
         "td,th{border:1px solid #ccc;padding:4px 6px;vertical-align:top}"
         "th{background:#f3f4f6;text-align:left}"
         ".c{text-align:center}.r{text-align:right}.muted{color:#555}.small{font-size:12px}"
         // The ground and the sheet's own size are for the screen; on paper
         // the printer's page and its margin hold the sheet.
         "@media print{html{background:none}body{padding:0}"
         ".page{width:auto;min-height:0;padding:0;margin:0;box-shadow:none}}";
}

}  // namespace

std::string shell(std::string_view title, std::string_view body, const ShellOptions& options) {
  std::string page = "<!doctype html><html lang=\"" + esc(options.lang) + "\"><head><meta charset=\"utf-8\"><title>";
  page += esc(title);
  page += "</title><style>*{box-sizing:border-box}";
  page += kFonts;
  page += options.wide ? wideStyle(options) : slipStyle();
  // Comes after the shell's own rules, so at equal specificity the caller's CSS wins. It goes in
  // as given, as does the body.
  page += options.extraStyle;
  page += "</style></head><body>";
  if (options.wide) page += "<div class=\"page\">";
  page += body;
  if (options.wide) page += "</div>";
  // The page prints itself once it has drawn, as a print window would.
  if (options.autoPrint) page += "<script>addEventListener('load',function(){setTimeout(function(){print()},350)})</script>";
  page += "</body></html>";
  return page;
}

}  // namespace brisko
