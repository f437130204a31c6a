#pragma once
// The text catalogue: every screen text by key, one table per language.
//
// English is the master table: every key has an English text, and a key a
// language lacks falls back to English, then to the key itself. The tables
// are built into the program from resources/texts/<code>/<area>.json (one
// file per screen area and language, so each area's texts are kept and
// translated together), and travel with the binary wherever it runs.
//
// Thread: the built-in catalogue is built once on first use and read-only
// afterwards; any thread may read it.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

inline constexpr std::string_view DEFAULT_LANG = "en";
// The brand put into texts that name the program ("{app}").
inline constexpr std::string_view APP_NAME = "Brisko";

struct Language {
  std::string code;
  std::string label;  // as shown in the language picker
};

// The languages offered in the picker, in picker order.
const std::vector<Language>& languages();

// Replaces each "{name}" whose name is a key of `params` (an object) with the
// value as text (strings as they are, numbers in JavaScript form). Each
// occurrence is replaced once, left to right; the inserted values are never
// scanned again, so a value holding "{x}" stays as it is. Unknown names and
// stray braces are left untouched. Non-object params change nothing.
std::string fillPlaceholders(std::string_view text, const Json& params);

class TextCatalogue {
 public:
  // One catalogue file: its language code, its JSON text and the name used in
  // error sentences ("en/shell.json"; empty gives "<code>.json").
  struct File {
    std::string code;
    std::string_view json;
    std::string name = {};
  };

  // Builds the catalogue. Each file must be a JSON object whose values are all
  // texts; a language's files are joined in the order given, and a key may
  // appear in only one of them. English must be present. "{app}" in any text
  // is filled with `appName`. Failure gives an Error naming the file and the
  // fault.
  static Result<TextCatalogue> build(const std::vector<File>& files, std::string_view appName);

  // The table for `lang` in English key order, with English filled in where
  // the language lacks a key. An unknown language gives the English table.
  Json table(std::string_view lang) const;

  // The text of `key` in `lang`; else the English text; else the key itself.
  std::string text(std::string_view lang, std::string_view key) const;

  // Whether `lang` has its own text for `key` (rather than English's).
  bool hasOwnText(std::string_view lang, std::string_view key) const;

  // Keys that a language has but English does not (a catalogue fault).
  std::vector<std::string> keysMissingFromEnglish(std::string_view lang) const;

  // Language codes that have a table, English first.
  std::vector<std::string> codes() const;

 private:
  const Json* tableOf(std::string_view lang) const;
  Json english_ = Json::object();
  std::map<std::string, Json, std::less<>> others_;
};

// The catalogue built into the program, or the Error that kept it from
// building (a broken catalogue file fails the build's unit tests, never
// silently at a customer's counter).
const Result<TextCatalogue>& builtInTexts();

// A sentence the core makes for a screen, said once in the catalogue: the
// text of `key` with `params` in its placeholders. Answers and stored records
// carry it as {"key", "params"} beside the English sentence, so the page says
// it in the person's language; `english()` is the English sentence.
struct Said {
  std::string key;
  TextValues params = {};
  std::string english() const;
  Json json() const;
};

// A refusal a screen shows: its sentence is the English of `key` with
// `params`, and it carries both so the page says it in the person's language.
Error keyedError(std::string_view key, TextValues params = {});

}  // namespace brisko
