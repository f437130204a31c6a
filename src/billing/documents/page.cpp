#include "billing/documents/page.hpp"

namespace brisko {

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

std::string shell(std::string_view title, std::string_view body, const ShellOptions& options) {
  std::string page = "<!doctype html><html lang=\"" + esc(options.lang) + "\"><head><meta charset=\"utf-8\"><title>";
  page += esc(title);
  page +=
      "</title><style>"
      "*{box-sizing:border-box}"
      "body{margin:0 auto;max-width:300px;padding:12px;font-family:Arial,sans-serif;font-size:12px;color:#000;"
      "background:#fff}"
      "h1{font-size:19px;margin:0 0 4px}"
      "table{width:100%;border-collapse:collapse;font-size:11px}"
      "td,th{border:1px solid #ccc;padding:3px 4px}"
      ".c{text-align:center}.r{text-align:right}.muted{color:#555}"
      ".rule{border:0;border-top:1px dashed #000;margin:8px 0}"
      ".row{display:flex;justify-content:space-between;gap:8px;margin:2px 0}"
      ".total{font-size:16px;font-weight:bold}"
      ".qr{display:block;margin:8px auto 4px;width:120px;height:120px}"
      "@media print{body{padding:0}}";
  page += options.extraStyle;
  page += "</style></head><body>";
  page += body;
  // The page prints itself once it has drawn, as a print window would.
  if (options.autoPrint) page += "<script>addEventListener('load',function(){setTimeout(function(){print()},350)})</script>";
  page += "</body></html>";
  return page;
}

}  // namespace brisko
