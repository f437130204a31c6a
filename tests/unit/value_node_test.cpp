// The reader and writer agree with a real JavaScript engine: random
// documents and the project's fixtures go through JSON.parse and
// JSON.stringify in Node and through records here, and must come out the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "command_run.hpp"
#include "core/json.hpp"

namespace brisko {
namespace {

namespace fs = std::filesystem;

// Random JSON text: nesting, repeated names, texts with escapes and
// characters of every width, numbers of every form, odd white space.
class RandomDocument {
 public:
  explicit RandomDocument(uint64_t seed) : rng_(seed) {}

  std::string make() {
    std::string out;
    value(out, 0);
    return out;
  }

  // Documents stay a few kilobytes: past this, lists and objects close.
  static constexpr size_t kRoughSize = 6000;

 private:
  size_t below(size_t n) { return rng_() % n; }
  void space(std::string& out) {
    static const char* kSpaces[] = {"", "", "", " ", "\n", "\t ", "\r\n  "};
    out += kSpaces[below(std::size(kSpaces))];
  }

  void value(std::string& out, int depth) {
    space(out);
    const size_t kind = depth >= 6 || out.size() > kRoughSize ? below(3) : below(6);
    switch (kind) {
      case 0: number(out); break;
      case 1: text(out); break;
      case 2: out += below(3) == 0 ? "null" : below(2) ? "true" : "false"; break;
      case 3:
      case 4: object(out, depth); break;
      default: list(out, depth); break;
    }
    space(out);
  }

  void number(std::string& out) {
    std::uniform_real_distribution<double> unit(0, 1);
    char buf[64];
    switch (below(9)) {
      case 0: out += std::to_string(static_cast<int64_t>(rng_() % 2000000) - 1000000); break;
      case 1: std::snprintf(buf, sizeof buf, "%.2f", unit(rng_) * 100000); out += buf; break;  // rupees and paise
      case 2: std::snprintf(buf, sizeof buf, "%.17g", unit(rng_) * std::pow(10.0, static_cast<int>(below(40)) - 20)); out += buf; break;
      case 3: std::snprintf(buf, sizeof buf, "%de%d", static_cast<int>(below(100)), static_cast<int>(below(700)) - 350); out += buf; break;
      case 4: std::snprintf(buf, sizeof buf, "-%d.%dE+%d", static_cast<int>(below(10)), static_cast<int>(below(1000)), static_cast<int>(below(30))); out += buf; break;
      case 5: out += below(2) ? "-0" : "0.000"; break;
      case 6: {  // many digits, beyond what a double holds
        out += below(2) ? "-" : "";
        out += std::to_string(1 + below(9));
        for (size_t i = 0, n = 15 + below(20); i < n; ++i) out += static_cast<char>('0' + below(10));
        if (below(2)) {
          out += '.';
          for (size_t i = 0, n = 1 + below(30); i < n; ++i) out += static_cast<char>('0' + below(10));
        }
        break;
      }
      case 7: out += std::to_string(rng_() >> (below(64))); break;
      default: std::snprintf(buf, sizeof buf, "%.3f", unit(rng_)); out += buf; break;
    }
  }

  void text(std::string& out) {
    static const char* kPieces[] = {"a", "Z", "9", " ", "kg", "₹", "नमस्ते", "বাংলা", "मराठी", "😀", "é",
                                    "\\n", "\\t", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\r", "\\u0000",
                                    "\\u00e9", "\\u20b9", "\\ud83d\\ude00", "\\u001f", "\x7f"};
    out += '"';
    // Lengths around the inline limit and the one-byte length prefix.
    const size_t n = below(4) == 0 ? 250 + below(10) : below(12);
    for (size_t i = 0; i < n; ++i) out += kPieces[below(std::size(kPieces))];
    out += '"';
  }

  void name(std::string& out) {
    // A small pool, so objects repeat names. Names JavaScript would order as
    // array indices ("0", "12") are left out: JavaScript puts them first in
    // an object whatever the text's order, records keep the text's order.
    static const char* kNames[] = {"id", "name", "qty", "a", "b", "lines", "k\\u00e9y", "नाम", "x y", ""};
    out += '"';
    out += kNames[below(std::size(kNames))];
    out += '"';
  }

  void object(std::string& out, int depth) {
    out += '{';
    const size_t n = below(4) == 0 ? 20 + below(30) : below(6);  // a few objects with many members
    for (size_t i = 0; i < n && out.size() < kRoughSize; ++i) {
      if (i) out += ',';
      space(out);
      name(out);
      space(out);
      out += ':';
      value(out, depth + 1);
    }
    space(out);
    out += '}';
  }

  void list(std::string& out, int depth) {
    out += '[';
    for (size_t i = 0, n = below(6); i < n && out.size() < kRoughSize; ++i) {
      if (i) out += ',';
      value(out, depth + 1);
    }
    space(out);
    out += ']';
  }

  std::mt19937_64 rng_;
};

// What Node makes of each document: [compact, indented] or null.
nlohmann::json javascriptOf(const std::vector<std::string>& docs) {
  const fs::path dir = fs::temp_directory_path() / ("brisko-json-node-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path input = dir / "docs.bin";
  {
    std::ofstream f(input, std::ios::binary);
    for (size_t i = 0; i < docs.size(); ++i) {
      if (i) f.put('\0');
      f << docs[i];
    }
  }
  const std::string cmd = std::string("node ") + BRISKO_SOURCE_DIR + "/tests/tools/json_roundtrip.js " + input.string();
  const std::string output = runCommand(cmd).out;
  fs::remove_all(dir);
  // Node's answer is read with the general library's own reader, not ours.
  return nlohmann::json::parse(output, nullptr, false);
}

void expectAsJavaScript(const std::vector<std::string>& docs, const std::vector<std::string>& names) {
  const nlohmann::json js = javascriptOf(docs);
  ASSERT_TRUE(js.is_array()) << "node is needed for this test";
  ASSERT_EQ(js.size(), docs.size());
  size_t checked = 0;
  for (size_t i = 0; i < docs.size(); ++i) {
    auto record = parseRecord(docs[i]);
    ASSERT_EQ(record.ok(), !js[i].is_null()) << names[i] << ": " << docs[i];
    if (!record.ok()) continue;
    EXPECT_EQ(toJsonText(*record.value()), js[i][0].get<std::string>()) << names[i] << ": " << docs[i];
    EXPECT_EQ(toPrettyJson(*record.value(), 2), js[i][1].get<std::string>()) << names[i];
    EXPECT_EQ(toJsonText(parseJson(docs[i]).value()), js[i][0].get<std::string>()) << names[i];
    ++checked;
  }
  EXPECT_EQ(checked, docs.size());
}

TEST(RecordsAgainstNode, RandomDocumentsReadAndWriteAsJavaScriptDoes) {
  RandomDocument gen(20270103);
  std::vector<std::string> docs, names;
  for (int i = 0; i < 3000; ++i) {
    docs.push_back(gen.make());
    names.push_back("document " + std::to_string(i));
  }
  expectAsJavaScript(docs, names);
}

TEST(RecordsAgainstNode, FixturesReadAndWriteAsJavaScriptDoes) {
  std::vector<std::string> docs, names;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(BRISKO_SOURCE_DIR) + "/tests/fixtures")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    docs.push_back(text.str());
    names.push_back(entry.path().filename().string());
  }
  ASSERT_FALSE(docs.empty());
  expectAsJavaScript(docs, names);
}

}  // namespace
}  // namespace brisko
