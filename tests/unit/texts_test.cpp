// The text catalogue: lookups fall back to English and then to the key,
// placeholders are filled once, and the built-in catalogue is sound.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bridge/registry.hpp"
#include "core/store.hpp"
#include "shell/texts.hpp"

namespace brisko {
namespace {

TEST(FillPlaceholders, ReplacesEveryKnownNameOnceAndNeverRescansInsertedValues) {
  const struct {
    const char* text;
    const char* params;
    const char* want;
  } cases[] = {
      {"{label} copied — {amount}", R"({"label":"Total","amount":"₹2,301"})", "Total copied — ₹2,301"},
      {"{n} and {n} again", R"({"n":3})", "3 and 3 again"},
      // A value that looks like a placeholder is inserted as it stands.
      {"Hello {name}, you owe {amount}", R"({"name":"{amount}","amount":"₹5"})", "Hello {amount}, you owe ₹5"},
      {"{a}{b}", R"({"a":"{b}","b":"{a}"})", "{b}{a}"},
      // Unknown names, empty braces, stray and unclosed braces stay as typed.
      {"{who} paid {amount}", R"({"amount":12.5})", "{who} paid 12.5"},
      {"{} { n} {n", R"({"n":1})", "{} { n} {n"},
      {"{{n}}", R"({"n":1})", "{1}"},
      {"no placeholders", R"({"n":1})", "no placeholders"},
      // Numbers are written as JavaScript writes them.
      {"{x} {y} {z}", R"({"x":1950,"y":0.1,"z":true})", "1950 0.1 true"},
      {"{bill_no}", R"({"bill_no":"INV-0042"})", "INV-0042"},
  };
  for (const auto& c : cases) {
    auto params = parseJson(c.params);
    ASSERT_TRUE(params.ok()) << c.params;
    EXPECT_EQ(fillPlaceholders(c.text, params.value()), c.want) << c.text;
  }
  EXPECT_EQ(fillPlaceholders("{n} left", Json::array({1})), "{n} left");
  EXPECT_EQ(fillPlaceholders("{n} left", Json()), "{n} left");
}

const TextCatalogue& fixture() {
  static const Result<TextCatalogue> cat = TextCatalogue::build(
      {
          {"en", R"({"save":"Save","total":"Total","greet":"Hello {name}","made":"Made with {app}"})"},
          {"hi", R"({"save":"सहेजें","greet":"नमस्ते {name}"})"},
      },
      "Brisko");
  EXPECT_TRUE(cat.ok());
  return cat.value();
}

TEST(TextCatalogue, LooksUpTheLanguageThenEnglishThenTheKey) {
  const struct {
    const char* lang;
    const char* key;
    const char* want;
  } cases[] = {
      {"hi", "save", "सहेजें"},
      {"hi", "total", "Total"},         // Hindi lacks it: English
      {"bn", "save", "Save"},           // no Bengali table yet: English
      {"zz", "save", "Save"},           // unknown language: English
      {"hi", "no_such_key", "no_such_key"},
      {"en", "no_such_key", "no_such_key"},
      {"en", "made", "Made with Brisko"},  // the brand is filled in when built
  };
  for (const auto& c : cases) EXPECT_EQ(fixture().text(c.lang, c.key), c.want) << c.lang << " " << c.key;
}

TEST(TextCatalogue, TableOfALanguageHasEveryEnglishKeyInEnglishOrder) {
  const Json hi = fixture().table("hi");
  EXPECT_EQ(toJsonText(hi),
            R"({"save":"सहेजें","total":"Total","greet":"नमस्ते {name}","made":"Made with Brisko"})");
  EXPECT_EQ(fixture().table("fr"), fixture().table("en"));
}

TEST(TextCatalogue, BrokenFilesAreRefusedWithASentenceNamingTheFile) {
  const struct {
    std::vector<TextCatalogue::File> files;
    const char* mentions;
  } cases[] = {
      {{{"en", R"({"save": "Save",})"}}, "en.json is not valid JSON"},
      {{{"en", R"(["Save"])"}}, "en.json must hold one object"},
      {{{"en", R"({"save": 1})"}}, "\"save\" in en.json must be a text"},
      {{{"hi", R"({"save": "सहेजें"})"}}, "no English table"},
      {{{"en", R"({"save": "Save"})"}, {"hi", R"({"save": null})"}}, "in hi.json must be a text"},
      // Two area files of one language may not both give a key.
      {{{"en", R"({"save": "Save"})", "en/shell.json"}, {"en", R"({"save": "Keep"})", "en/settings.json"}},
       "\"save\" in en/settings.json is already given by another en file"},
  };
  for (const auto& c : cases) {
    auto r = TextCatalogue::build(c.files, "Brisko");
    ASSERT_FALSE(r.ok()) << c.mentions;
    EXPECT_NE(r.error().find(c.mentions), std::string::npos) << r.error();
  }
}

TEST(TextCatalogue, AreaFilesOfOneLanguageJoinInTheOrderGiven) {
  auto cat = TextCatalogue::build({{"en", R"({"b":"B","a":"A"})", "en/lock.json"},
                                   {"en", R"({"c":"C"})", "en/shell.json"},
                                   {"hi", R"({"c":"सी"})", "hi/shell.json"}},
                                  "Brisko");
  ASSERT_TRUE(cat.ok()) << cat.error();
  EXPECT_EQ(toJsonText(cat.value().table("hi")), R"({"b":"B","a":"A","c":"सी"})");
}

// Every language the picker offers is complete: a shopkeeper who picks Hindi
// never meets an English sentence on a screen that has its texts.
TEST(BuiltInTexts, EveryOfferedLanguageHasEveryEnglishKey) {
  const auto& cat = builtInTexts();
  ASSERT_TRUE(cat.ok()) << cat.error();
  const Json en = cat.value().table("en");
  for (const Language& lang : languages()) {
    if (lang.code == DEFAULT_LANG) continue;
    std::vector<std::string> missing;
    for (auto it = en.begin(); it != en.end(); ++it) {
      if (!cat.value().hasOwnText(lang.code, it.key())) missing.push_back(it.key());
    }
    EXPECT_EQ(missing, std::vector<std::string>{}) << lang.code << " lacks these texts";
  }
}

TEST(BuiltInTexts, EveryCatalogueFileBuildsAndAddsNoKeyEnglishLacks) {
  const auto& cat = builtInTexts();
  ASSERT_TRUE(cat.ok()) << cat.error();
  const Json en = cat.value().table("en");
  ASSERT_TRUE(en.is_object());
  EXPECT_GT(en.size(), 0u);
  for (const std::string& code : cat.value().codes()) {
    EXPECT_EQ(cat.value().keysMissingFromEnglish(code), std::vector<std::string>{}) << code;
  }
  // Keys are lower-case words joined by "_"; texts are never empty.
  for (auto it = en.begin(); it != en.end(); ++it) {
    const std::string& key = it.key();
    bool wellFormed = !key.empty() && key.front() != '_' && key.back() != '_';
    for (char c : key) wellFormed = wellFormed && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    EXPECT_TRUE(wellFormed) << key;
    EXPECT_FALSE(it.value().get<std::string>().empty()) << key;
  }
}

// resources/texts/GLOSSARY.md picks one word per thing and Latin digits in
// every language; these are the variants it rules out, each of which once
// stood beside the chosen word.
TEST(BuiltInTexts, GlossaryWordsHold) {
  const auto& cat = builtInTexts();
  ASSERT_TRUE(cat.ok()) << cat.error();
  struct Ruled {
    const char* lang;
    const char* variant;
  };
  const Ruled ruledOut[] = {
      {"hi", "बिज़नेस"},      {"hi", "गतिविधि खाता"}, {"hi", "खाते में"},   {"hi", "संग्रह में"},
      {"hi", "मैं बेचता"},    {"bn", "কেনাকাটা"},     {"bn", "ব্যাংক"},     {"bn", "নিরাপত্তা"},
      {"bn", "খতিয়ান"},      {"bn", "কাজের খাতা"},   {"mr", "घनफळ"},     {"mr", "अ\u200dॅप"},
      {"mr", "मी विकतो"},   {"mr", "कामाची वही"},   {"mr", "गिऱ्हाईक"}, {"mr", "मेन्यू"},
  };
  for (const Ruled& r : ruledOut) {
    const Json table = cat.value().table(r.lang);
    for (auto it = table.begin(); it != table.end(); ++it)
      EXPECT_EQ(it.value().get<std::string>().find(r.variant), std::string::npos)
          << r.lang << " " << it.key() << " uses \"" << r.variant << "\"";
  }
  // Native digits: Devanagari U+0966–096F (E0 A5 A6–AF), Bengali U+09E6–09EF (E0 A7 A6–AF).
  for (const std::string& code : cat.value().codes()) {
    const Json table = cat.value().table(code);
    for (auto it = table.begin(); it != table.end(); ++it) {
      const std::string& s = it.value().get_ref<const std::string&>();
      for (size_t i = 0; i + 2 < s.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(s[i]), b1 = static_cast<unsigned char>(s[i + 1]),
                   b2 = static_cast<unsigned char>(s[i + 2]);
        const bool native = b0 == 0xE0 && (b1 == 0xA5 || b1 == 0xA7) && b2 >= 0xA6 && b2 <= 0xAF;
        EXPECT_FALSE(native) << code << " " << it.key() << " writes a figure in native digits";
      }
    }
  }
}

// Through the registry, as the front end reaches it.
class ShellOps : public ::testing::Test {
 protected:
  Result<Json> call(std::string_view op, const char* args) {
    auto parsed = parseJson(args);
    EXPECT_TRUE(parsed.ok()) << args;
    return operations().call(ctx_, op, parsed.value());
  }
  ManualTimers timers_;
  Store store_{systemClock(), systemRandom(), timers_};
  OpContext ctx_{store_};
};

TEST_F(ShellOps, TextsTAndLangsAnswerTheFrontEnd) {
  auto en = call("texts", R"(["en"])");
  ASSERT_TRUE(en.ok()) << en.error();
  EXPECT_EQ(en.value().value("ca_title", ""), "Shop Calculator");
  // Every language answers every English key, in English order; an unknown
  // or absent language reads as English.
  auto keysOf = [](const Json& table) {
    std::vector<std::string> keys;
    for (auto it = table.begin(); it != table.end(); ++it) keys.push_back(it.key());
    return keys;
  };
  EXPECT_EQ(keysOf(call("texts", R"(["mr"])").value()), keysOf(en.value()));
  EXPECT_EQ(call("texts", R"(["zz"])").value(), en.value());
  EXPECT_EQ(call("texts", "[]").value(), en.value());

  auto copied = call("t", R"(["en", "ca_copied", {"label": "{amount}", "amount": "₹2,301"}])");
  ASSERT_TRUE(copied.ok()) << copied.error();
  EXPECT_EQ(copied.value(), "{amount} copied — ₹2,301");
  EXPECT_EQ(call("t", R"(["en", "not_a_key"])").value(), "not_a_key");

  auto noKey = call("t", R"(["en", ""])");
  ASSERT_FALSE(noKey.ok());
  EXPECT_EQ(noKey.error(), "Say which text to look up: the key is empty.");
  auto badParams = call("t", R"(["en", "ca_copied", "label"])");
  ASSERT_FALSE(badParams.ok());
  EXPECT_NE(badParams.error().find("needs an object as argument 3"), std::string::npos) << badParams.error();

  auto langs = call("langs", "[]");
  ASSERT_TRUE(langs.ok());
  EXPECT_EQ(toJsonText(langs.value()),
            R"([{"code":"en","label":"English"},{"code":"hi","label":"हिन्दी"},)"
            R"({"code":"bn","label":"বাংলা"},{"code":"mr","label":"मराठी"}])");
}

}  // namespace
}  // namespace brisko
