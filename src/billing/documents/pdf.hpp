#pragma once
// The PDF of a printed document: the page's picture (a JPEG the page took of
// the document's sheet) laid on A4 pages, and the file's name. Pure.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/crypto/crypto.hpp"

namespace brisko {

using crypto::Bytes;


// What a JPEG's frame header says: its size in pixels and colour components.
struct JpegFrame {
  int width = 0, height = 0, components = 0;
};
// Reads the frame header of a baseline, extended or progressive JPEG with 8
// bits per sample and 1 (grey) or 3 (colour) components. Anything else (not
// a JPEG, a lossless or arithmetic-coded one, CMYK, a size of 0, a file cut
// short) is refused with a sentence.
Result<JpegFrame> readJpegFrame(const Bytes& jpeg);

inline constexpr double kA4WidthPt = 595.28;
inline constexpr double kA4HeightPt = 841.89;

struct Pdf {
  Bytes file;
  int pages = 0;
};

// A PDF 1.4 file of A4 pages showing the picture at the page's width, cut
// into as many pages as its height needs (at least one; less than one
// picture row past a whole page is not a page of its own): object 1 the
// catalog, 2 the page tree, 3 + 2i page i and 4 + 2i its contents, the
// picture last; each page draws the whole picture shifted up so that page i
// shows the i-th slice from the top. The cross-reference table gives
// ten-digit offsets.
Result<Pdf> pdfFromJpeg(const Bytes& jpeg);

// The file name a document's PDF is saved under. kind "invoice":
// "Invoice_{name}.pdf" ("INV" when empty) and "jewellery":
// "Jewellery_Invoice_{name}.pdf", each character of the name outside
// letters, digits, "_" and "-" becoming "_"; "statement":
// "Statement_{name}.pdf", each run of characters other than letters and
// digits becoming one "_". Letters of other scripts (Devanagari, Bengali,
// accented Latin) count as letters, so a party's name stays readable;
// symbols, spaces and invisible format characters do not.
Result<std::string> pdfFileName(std::string_view kind, std::string_view name);

}  // namespace brisko
