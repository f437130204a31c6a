// The PDF writer through the page's operation, read back by poppler: every
// file opens without complaint, has as many A4 pages as the picture's height
// needs, and each page shows its own slice of the picture from the top. The
// pictures are made by a real JPEG encoder (libjpeg-turbo's cjpeg).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "open_business.hpp"
#include "platform/crypto/crypto.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;
using crypto::Bytes;

struct Ran {
  int exitCode;
  std::string out;  // stdout and stderr together
};
Ran run(const std::string& cmd) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

Bytes readFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}
void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Rgb {
  uint8_t r, g, b;
};
// One colour per A4 slice from the top, so a page's colour says which slice it shows.
constexpr Rgb kSlices[] = {{220, 30, 30}, {30, 160, 60}, {30, 60, 220}, {240, 200, 0}, {120, 0, 160}};

struct Pixel {
  int r, g, b;
};
bool near(Pixel p, Rgb c) { return std::abs(p.r - c.r) < 40 && std::abs(p.g - c.g) < 40 && std::abs(p.b - c.b) < 40; }
bool white(Pixel p) { return p.r > 235 && p.g > 235 && p.b > 235; }

struct PdfFromPage : PageOnOpenBusiness {
  PdfFromPage() : PageOnOpenBusiness(25) {
    dir = fs::temp_directory_path() / ("brisko-pdf-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~PdfFromPage() override { fs::remove_all(dir); }
  fs::path dir;

  void SetUp() override {
    for (const char* tool : {"cjpeg", "pdfinfo", "pdftoppm"})
      if (run(std::string("command -v ") + tool).exitCode != 0) {
        // On CI the tools come from scripts/setup.sh: missing there is a fault.
        if (std::getenv("CI")) FAIL() << tool << " is missing; scripts/setup.sh installs it.";
        GTEST_SKIP() << tool << " is not installed here (scripts/setup.sh installs poppler-utils and libjpeg-turbo-progs).";
      }
  }

  // A JPEG `width` wide and `pages` A4 heights tall, coloured by slice.
  Bytes jpeg(int width, double pages, const std::string& flags = "") {
    const double slicePx = width * kA4HeightPt / kA4WidthPt;
    const int height = static_cast<int>(std::lround(pages * slicePx));
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y) {
      const Rgb c = kSlices[std::min<size_t>(static_cast<size_t>(y / slicePx), std::size(kSlices) - 1)];
      for (int x = 0; x < width; ++x) ppm += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
    const fs::path in = dir / "in.ppm", out = dir / "in.jpg";
    writeFile(in, Bytes(ppm.begin(), ppm.end()));
    const Ran r = run("cjpeg -quality 90 " + flags + " -outfile '" + out.string() + "' '" + in.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return readFile(out);
  }

  // The PDF the operation writes, saved to a file.
  fs::path pdf(const Bytes& jpeg, int expectPages) {
    const Json answer = page.ok("pdfFromJpeg", {crypto::base64Encode(jpeg)});
    EXPECT_EQ(answer["pages"], expectPages);
    const auto bytes = crypto::base64Decode(answer["pdf"].get<std::string>());
    EXPECT_TRUE(bytes.has_value());
    const fs::path file = dir / "out.pdf";
    writeFile(file, bytes.value_or(Bytes{}));
    return file;
  }

  // Page `n` (from 1) rendered at 20 dpi: width, height and pixels.
  std::vector<Pixel> render(const fs::path& file, int n, int& w, int& h) {
    const fs::path prefix = dir / "page";
    const Ran r = run("pdftoppm -r 20 -f " + std::to_string(n) + " -l " + std::to_string(n) + " -singlefile '" +
                      file.string() + "' '" + prefix.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "") << "poppler complained";
    const Bytes ppm = readFile(prefix.string() + ".ppm");
    int maxval = 0, consumed = 0;
    if (std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &w, &h, &maxval, &consumed) != 3) {
      ADD_FAILURE() << "not a picture";
      return {};
    }
    std::vector<Pixel> px;
    for (size_t i = static_cast<size_t>(consumed) + 1; i + 2 < ppm.size(); i += 3) px.push_back({ppm[i], ppm[i + 1], ppm[i + 2]});
    return px;
  }
  Pixel at(const std::vector<Pixel>& px, int w, int x, int y) { return px[static_cast<size_t>(y * w + x)]; }

  static constexpr double kA4WidthPt = 595.28, kA4HeightPt = 841.89;
};

// What pdfinfo says, and that every offset of the cross-reference table
// points at its object (poppler mends a wrong table quietly; a stricter
// reader would not).
void expectSound(const fs::path& file, int pages) {
  const Ran info = run("pdfinfo '" + file.string() + "'");
  EXPECT_EQ(info.exitCode, 0) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages:\\s+" + std::to_string(pages) + "\n"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Page size:\\s+595.28 x 841.89 pts \\(A4\\)"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("PDF version:\\s+1.4"))) << info.out;
  EXPECT_EQ(info.out.find("Error"), std::string::npos) << info.out;

  const Bytes pdf = readFile(file);
  const std::string text(pdf.begin(), pdf.end());
  const size_t startxref = text.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  const size_t xref = std::stoul(text.substr(startxref + 10));
  ASSERT_EQ(text.compare(xref, 5, "xref\n"), 0);
  const int objects = 3 + 2 * pages + 1;  // catalog, tree, pages and contents, picture, and entry 0
  std::smatch m;
  const std::string table = text.substr(xref);
  ASSERT_TRUE(std::regex_search(table, m, std::regex("^xref\n0 (\\d+)\n")));
  EXPECT_EQ(std::stoi(m[1]), objects);
  size_t row = xref + m.length(0);
  EXPECT_EQ(text.substr(row, 20), "0000000000 65535 f \n");
  for (int n = 1; n < objects; ++n) {
    row += 20;
    const std::string entry = text.substr(row, 20);
    ASSERT_TRUE(std::regex_match(entry, std::regex("\\d{10} 00000 n \n"))) << entry;
    EXPECT_EQ(text.compare(std::stoul(entry.substr(0, 10)), std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0)
        << "object " << n;
  }
}

TEST_F(PdfFromPage, APictureThreePointTwoPagesTallMakesFourPagesInOrder) {
  const fs::path file = pdf(jpeg(300, 3.2), 4);
  expectSound(file, 4);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    int w = 0, h = 0;
    const auto px = render(file, n, w, h);
    ASSERT_FALSE(px.empty());
    // A page's top shows its slice: red, green, blue, then the bottom 0.2 in yellow.
    EXPECT_TRUE(near(at(px, w, w / 2, h / 10), kSlices[n - 1])) << at(px, w, w / 2, h / 10).r;
    if (n < 4) {
      EXPECT_TRUE(near(at(px, w, w / 2, h * 9 / 10), kSlices[n - 1]));
    } else {
      // The last page holds only the bottom slice; below it the page is empty.
      EXPECT_TRUE(near(at(px, w, w / 2, h * 15 / 100), kSlices[3]));
      EXPECT_TRUE(white(at(px, w, w / 2, h * 30 / 100)));
      EXPECT_TRUE(white(at(px, w, w / 2, h * 9 / 10)));
    }
  }
}

TEST_F(PdfFromPage, EveryKindOfPictureTheCaptureGivesOpensWithItsPageCount) {
  struct Case {
    const char* name;
    int width;
    double pages;
    const char* flags;
    int expect;
  };
  for (const Case& c : {
           Case{"one short page", 400, 0.5, "", 1},
           Case{"exactly one page", 595, 1.0, "", 1},
           Case{"exactly two pages: no blank third", 595, 2.0, "", 2},
           Case{"a little over one page", 400, 1.05, "", 2},
           Case{"progressive", 300, 1.5, "-progressive", 2},
           Case{"grey", 300, 1.0, "-grayscale", 1},
           Case{"twice the CSS size, as the capture takes it", 1588, 1.0, "", 1},
       }) {
    SCOPED_TRACE(c.name);
    const fs::path file = pdf(jpeg(c.width, c.pages, c.flags), c.expect);
    expectSound(file, c.expect);
    int w = 0, h = 0;
    const auto px = render(file, 1, w, h);
    ASSERT_FALSE(px.empty());
    const Pixel top = at(px, w, w / 2, h / 20);
    EXPECT_TRUE(std::string(c.flags) == "-grayscale" ? (top.r == top.g && top.g == top.b && !white(top))
                                                      : near(top, kSlices[0]));
  }
  // The page's capture comes as a data address; it is read as well.
  const Json answer = page.ok("pdfFromJpeg", {"data:image/jpeg;base64," + crypto::base64Encode(jpeg(100, 1))});
  EXPECT_EQ(answer["pages"], 1);
}

TEST_F(PdfFromPage, WhatIsNotABaselineOrProgressiveJpegIsRefused) {
  const Bytes good = jpeg(64, 1);
  auto withFrame = [](uint8_t marker, uint8_t precision, uint8_t components, uint16_t width) {
    return Bytes{0xFF, 0xD8, 0xFF, marker, 0x00, 0x0B, precision, 0x00, 0x10,
                 static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), components, 0x01, 0x11, 0x00};
  };
  const char* notJpeg = "The page's picture is not a JPEG image, so no PDF was made.";
  const char* kind =
      "The page's picture is a kind of JPEG a PDF cannot carry (it must be baseline or progressive, in colour or grey, 8 "
      "bits).";
  const char* cut = "The page's picture is cut short or damaged, so no PDF was made.";
  struct Case {
    const char* name;
    Json arg;
    const char* sentence;
  };
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
  for (const Case& c : {
           Case{"empty", "", notJpeg},
           Case{"a PNG", crypto::base64Encode(png), notJpeg},
           Case{"not base64", "@@@@", "The page's picture did not arrive whole, so no PDF was made. Please try again."},
           Case{"only its first bytes", crypto::base64Encode(Bytes(good.begin(), good.begin() + 20)), cut},
           Case{"lossless", crypto::base64Encode(withFrame(0xC3, 8, 3, 16)), kind},
           Case{"arithmetic-coded", crypto::base64Encode(withFrame(0xC9, 8, 3, 16)), kind},
           Case{"12 bits", crypto::base64Encode(withFrame(0xC1, 12, 3, 16)), kind},
           Case{"CMYK", crypto::base64Encode(withFrame(0xC0, 8, 4, 16)), kind},
           Case{"no width", crypto::base64Encode(withFrame(0xC0, 8, 3, 0)), kind},
       }) {
    EXPECT_EQ(page.refused("pdfFromJpeg", {c.arg}), c.sentence) << c.name;
  }
}

}  // namespace
}  // namespace brisko
