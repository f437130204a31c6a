// The page's contract: shapes written as TypeScript, answers checked against
// them, and the checked-in contract files kept equal to what the registry gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bridge/contract_files.hpp"
#include "bridge/registry.hpp"
#include "bridge/shape.hpp"

namespace brisko {
namespace {

using namespace shapes;

// A named shape appears by its name wherever another shape uses it; its members are written out
// only in its own declaration. The tests below rely on both.
Shape item() {
  static const Shape s = named("Item", object({{"id", text()}, {"stock", number()}, opt("unit", oneOf({"pcs", "kg"}))}));
  return s;
}

TEST(Shapes, AreWrittenAsTheTypeScriptThePageCompiles) {
  // A union inside a list needs its parentheses, or [] would bind to number alone. The trailing
  // true makes a record partial and an object open, which adds the index signature. A member name
  // that is no identifier is quoted, with its own quote escaped.
  const struct {
    Shape shape;
    const char* ts;
  } cases[] = {
      {listOf(either({text(), number()})), "(string | number)[]"},
      {nullable(item()), "Item | null"},
      {recordOf(oneOf({"a", "b"}), number(), true), "Partial<Record<'a' | 'b', number>>"},
      {object({{"it's", text()}, opt("n", number())}, true), "{ 'it\\'s': string; n?: number; [field: string]: unknown }"},
      {object({}), "Record<string, never>"},
  };
  for (const auto& c : cases) EXPECT_EQ(typeScriptOf(c.shape), c.ts);
  EXPECT_EQ(typeScriptDeclaration(item()), "export interface Item {\n  id: string;\n  stock: number;\n  unit?: 'pcs' | 'kg';\n}\n");
  // Only objects become interfaces; other named shapes become type aliases.
  EXPECT_EQ(typeScriptDeclaration(named("Unit", oneOf({"pcs"}))), "export type Unit = 'pcs';\n");
}

TEST(Shapes, AnAnswerThatDriftsFromItsShapeIsNamedToTheMember) {
  const Shape view = object({{"rows", listOf(item())}, {"total", number()}});
  // The path starts at "result" and leads to the member at fault, with list positions counted from
  // 0. For a choice of values the message lists the choices and adds the reason in brackets.
  const struct {
    Json value;
    const char* why;  // "" when it conforms
  } cases[] = {
      {{{"rows", Json::array({{{"id", "p1"}, {"stock", 2}}})}, {"total", 1}}, ""},
      {{{"rows", Json::array({{{"id", "p1"}, {"stock", "2"}}})}, {"total", 1}},
       "result.rows[0].stock: a number was expected, not text"},
      {{{"rows", Json::array({{{"id", "p1"}}})}, {"total", 1}}, "result.rows[0].stock: missing"},
      {{{"rows", Json::array({{{"id", "p1"}, {"stock", 2}, {"unit", "box"}}})}, {"total", 1}},
       "result.rows[0].unit: fits none of 'pcs' | 'kg' (result.rows[0].unit: 'pcs' was expected, not 'box')"},
      {{{"rows", Json::array()}, {"total", 1}, {"extra", true}}, "result.extra: a member the contract does not declare"},
      {Json::array(), "result: an object was expected, not a list"},
  };
  for (const auto& c : cases) {
    // No value means the answer conforms, which value_or turns into the "" of the table.
    auto why = conformance(c.value, view);
    EXPECT_EQ(why.value_or(""), c.why) << c.value.dump();
  }
  EXPECT_FALSE(conformance({{"id", "x"}, {"more", 1}}, object({{"id", text()}}, true)));  // open objects take more
}

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// can't be opened gives "", which then differs from the generated text.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(ContractFiles, TheCheckedInFilesAreWhatTheRegistryGives) {
  auto files = contractFiles(operations());
  ASSERT_TRUE(files.ok()) << files.error();
  const std::filesystem::path dir = std::filesystem::path(BRISKO_SOURCE_DIR) / "web/src/lib/contract";
  const char* fix = "; run: build/brisko contract web/src/lib/contract";
  size_t onDisk = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().ends_with(".gen.ts")) ++onDisk;
  // The count catches leftover files, which the loop below would never open. The loop in turn
  // catches files that are missing or out of date, so both checks are needed.
  EXPECT_EQ(onDisk, files.value().size()) << "generated files that no area gives any more" << fix;
  for (const ContractFile& f : files.value()) EXPECT_EQ(readFile(dir / f.name), f.text) << f.name << fix;
}

}  // namespace
}  // namespace brisko
