#include "billing/documents/pdf.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/texts.hpp"

namespace brisko {

namespace {

// Frame markers whose data PDF's DCT filter decodes: baseline, extended
// sequential and progressive, all Huffman-coded.
bool isDecodableFrame(uint8_t marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }
// The other start-of-frame markers (lossless, hierarchical, arithmetic).
bool isOtherFrame(uint8_t marker) {
  return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

int be16(const Bytes& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string offset10(size_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%010zu", v);
  return buf;
}

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

Result<JpegFrame> readJpegFrame(const Bytes& jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return keyedError("dc_pdf_not_jpeg");
  size_t at = 2;
  while (at < jpeg.size()) {
    if (jpeg[at] != 0xFF) return keyedError("dc_pdf_not_jpeg");
    while (at < jpeg.size() && jpeg[at] == 0xFF) ++at;  // fill bytes
    if (at >= jpeg.size()) break;
    const uint8_t marker = jpeg[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
    if (marker == 0xD9 || marker == 0xDA) break;  // the end, or image data before any frame
    if (at + 2 > jpeg.size()) break;
    const size_t length = static_cast<size_t>(be16(jpeg, at));
    if (length < 2 || at + length > jpeg.size()) break;
    if (isOtherFrame(marker)) return keyedError("dc_pdf_jpeg_kind");
    if (isDecodableFrame(marker)) {
      if (length < 8) break;
      JpegFrame frame{be16(jpeg, at + 5), be16(jpeg, at + 3), jpeg[at + 7]};
      if (jpeg[at + 2] != 8 || (frame.components != 1 && frame.components != 3)) return keyedError("dc_pdf_jpeg_kind");
      if (frame.width == 0 || frame.height == 0) return keyedError("dc_pdf_jpeg_kind");
      return frame;
    }
    at += length;
  }
  return keyedError("dc_pdf_jpeg_cut");
}

Result<Pdf> pdfFromJpeg(const Bytes& jpeg) {
  auto read = readJpegFrame(jpeg);
  if (!read.ok()) return read.failure();
  const JpegFrame& frame = read.value();
  const double h = static_cast<double>(frame.height) / frame.width * kA4WidthPt;
  // What spills past a whole page by less than one row of the picture is
  // rounding (a sheet exactly one A4 tall, taken at twice its CSS size, is a
  // fraction of a pixel taller): it makes no blank page of its own.
  const double rowPt = kA4WidthPt / frame.width;
  const int pages = std::max(1, static_cast<int>(std::ceil((h - rowPt) / kA4HeightPt)));
  const int imageObject = 3 + 2 * pages;

  Pdf pdf;
  pdf.pages = pages;
  Bytes& out = pdf.file;
  std::vector<size_t> offsets(static_cast<size_t>(imageObject) + 1, 0);
  // The second line's high bytes mark the file as binary for programs that ask.
  append(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  auto object = [&](int n, const std::string& body) {
    offsets[static_cast<size_t>(n)] = out.size();
    append(out, std::to_string(n) + " 0 obj\n" + body + "\nendobj\n");
  };
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += (i ? " " : "") + std::to_string(3 + 2 * i) + " 0 R";
  object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const std::string image = "/Im" + std::to_string(imageObject);
  for (int i = 0; i < pages; ++i) {
    object(3 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(kA4WidthPt) + " " +
                          number(kA4HeightPt) + "] /Resources << /XObject << " + image + " " +
                          std::to_string(imageObject) + " 0 R >> >> /Contents " + std::to_string(4 + 2 * i) +
                          " 0 R >>");
    const std::string draw = "q " + number(kA4WidthPt) + " 0 0 " + number(h) + " 0 " +
                             number((i + 1) * kA4HeightPt - h) + " cm " + image + " Do Q";
    object(4 + 2 * i, "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream");
  }
  offsets[static_cast<size_t>(imageObject)] = out.size();
  append(out, std::to_string(imageObject) + " 0 obj\n<< /Type /XObject /Subtype /Image /Width " +
                  std::to_string(frame.width) + " /Height " + std::to_string(frame.height) + " /ColorSpace " +
                  (frame.components == 3 ? "/DeviceRGB" : "/DeviceGray") +
                  " /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) +
                  " >>\nstream\n");
  out.insert(out.end(), jpeg.begin(), jpeg.end());
  append(out, "\nendstream\nendobj\n");

  const size_t xref = out.size();
  append(out, "xref\n0 " + std::to_string(imageObject + 1) + "\n0000000000 65535 f \n");
  for (int n = 1; n <= imageObject; ++n) append(out, offset10(offsets[static_cast<size_t>(n)]) + " 00000 n \n");
  append(out, "trailer\n<< /Size " + std::to_string(imageObject + 1) + " /Root 1 0 R >>\nstartxref\n" +
                  std::to_string(xref) + "\n%%EOF\n");
  return pdf;
}

namespace {

// The next UTF-8 character of `text` at `at` (advanced past it); a broken
// sequence counts as one character that is no letter.
char32_t nextChar(std::string_view text, size_t& at) {
  const auto c = static_cast<unsigned char>(text[at++]);
  if (c < 0x80) return c;
  const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return cp;
}

bool isLetterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // Accented Latin through the Indian scripts and Greek: the blocks of
  // letters, before the punctuation, symbols and format characters from
  // U+2000 on (a right-to-left override could disguise a file's type).
  return c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7;
}

std::string keptOrMarked(std::string_view name, bool runsAsOne) {
  std::string out;
  bool lastMarked = false;
  for (size_t at = 0; at < name.size();) {
    const size_t from = at;
    const char32_t c = nextChar(name, at);
    if (isLetterOrDigit(c) || (!runsAsOne && (c == '_' || c == '-'))) {
      out.append(name.substr(from, at - from));
      lastMarked = false;
    } else if (!runsAsOne || !lastMarked) {
      out += '_';
      lastMarked = true;
    }
  }
  return out;
}

}  // namespace

Result<std::string> pdfFileName(std::string_view kind, std::string_view name) {
  if (kind == "invoice") return "Invoice_" + keptOrMarked(name.empty() ? "INV" : name, false) + ".pdf";
  if (kind == "jewellery") return "Jewellery_Invoice_" + keptOrMarked(name, false) + ".pdf";
  if (kind == "statement") return "Statement_" + keptOrMarked(name, true) + ".pdf";
  return Error{"A PDF is named for an invoice, a jewellery invoice or a statement."};
}

}  // namespace brisko
