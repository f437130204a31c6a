/*
 * Joins the embedded JSON files into one table per language and looks texts up by key, with
 * English as the fallback. builtInTexts runs TextCatalogue::build once and keeps its result,
 * success or Error. Placeholders are filled in two passes: the program's name while building, the
 * remaining ones when a sentence is made. Said and keyedError take their English sentence from
 * that built-in catalogue.
 */
#include "shell/texts.hpp"

#include "shell/embedded_texts.hpp"

namespace brisko {

// This list is separate from the catalogue's tables. A language offered here without a table of
// its own shows English texts.
const std::vector<Language>& languages() {
  static const std::vector<Language> langs = {
      {"en", "English"},
      {"hi", "हिन्दी"},
      {"bn", "বাংলা"},
      {"mr", "मराठी"},
  };
  return langs;
}

namespace {

// Other characters end a name, so "{a-b}" is never a placeholder.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string valueText(const Json& v) {
  // Taken out directly, because the JSON form of a string would carry quotes.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return jsNumberText(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_null()) return "null";
  return toJsonText(v);
}

}  // namespace

std::string fillPlaceholders(std::string_view text, const Json& params) {
  if (!params.is_object() || params.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      size_t j = i + 1;
      while (j < text.size() && isNameChar(text[j])) ++j;
      // Needs at least one name character and a closing brace, so "{}" and an unfinished "{name"
      // stay as they are.
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        auto it = params.find(std::string(text.substr(i + 1, j - i - 1)));
        if (it != params.end()) {
          out += valueText(*it);
          i = j + 1;
          continue;
        }
      }
    }
    // A brace that opens no known placeholder is copied alone and the scan moves on by one. With
    // app as "Brisko", "{{app}" therefore gives "{Brisko".
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

Result<TextCatalogue> TextCatalogue::build(const std::vector<File>& files, std::string_view appName) {
  TextCatalogue cat;
  bool haveEnglish = false;
  // Holds only "app", so placeholders such as "{combo}" survive the build and can be filled later.
  const Json brand = Json{{"app", std::string(appName)}};
  for (const File& f : files) {
    const std::string name = f.name.empty() ? f.code + ".json" : f.name;
    auto parsed = parseJson(f.json);
    if (!parsed.ok()) {
      return Error{"The text catalogue " + name + " is not valid JSON: " + parsed.error()};
    }
    const Json& raw = parsed.value();
    if (!raw.is_object()) return Error{"The text catalogue " + name + " must hold one object of texts."};
    const bool english = f.code == DEFAULT_LANG;
    Json& table = english ? cat.english_ : cat.others_[f.code];
    // A language's first file finds the null value that operator[] has just created. Later files
    // find the object and add to it.
    if (!table.is_object()) table = Json::object();
    for (auto it = raw.begin(); it != raw.end(); ++it) {
      if (!it.value().is_string()) {
        return Error{"The text of \"" + it.key() + "\" in " + name + " must be a text."};
      }
      // Checked before the assignment, which would silently replace the earlier file's text.
      if (table.contains(it.key())) {
        return Error{"The text \"" + it.key() + "\" in " + name + " is already given by another " + f.code +
                     " file."};
      }
      table[it.key()] = fillPlaceholders(it.value().get<std::string>(), brand);
    }
    haveEnglish = haveEnglish || english;
  }
  if (!haveEnglish) return Error{"The text catalogue has no English table (resources/texts/en)."};
  return cat;
}

// English lives in its own member, so DEFAULT_LANG gives null here just like an unknown code.
// Callers must handle null.
const Json* TextCatalogue::tableOf(std::string_view lang) const {
  auto it = others_.find(lang);
  return it == others_.end() ? nullptr : &it->second;
}

Json TextCatalogue::table(std::string_view lang) const {
  const Json* own = tableOf(lang);
  if (!own) return english_;
  Json out = Json::object();
  // Walks the English keys, so a key found only in the other language is left out here, although
  // text() still finds it.
  for (auto it = english_.begin(); it != english_.end(); ++it) {
    auto mine = own->find(it.key());
    out[it.key()] = mine != own->end() ? *mine : it.value();
  }
  return out;
}

std::string TextCatalogue::text(std::string_view lang, std::string_view key) const {
  const std::string k(key);
  if (const Json* own = tableOf(lang)) {
    auto it = own->find(k);
    if (it != own->end()) return it->get<std::string>();
  }
  auto it = english_.find(k);
  if (it != english_.end()) return it->get<std::string>();
  return k;
}

bool TextCatalogue::hasOwnText(std::string_view lang, std::string_view key) const {
  const Json* own = tableOf(lang);
  return own && own->contains(std::string(key));
}

// Gives an empty list for an unknown language and for English itself.
std::vector<std::string> TextCatalogue::keysMissingFromEnglish(std::string_view lang) const {
  std::vector<std::string> out;
  const Json* own = tableOf(lang);
  if (!own) return out;
  for (auto it = own->begin(); it != own->end(); ++it) {
    if (!english_.contains(it.key())) out.push_back(it.key());
  }
  return out;
}

std::vector<std::string> TextCatalogue::codes() const {
  std::vector<std::string> out{std::string(DEFAULT_LANG)};
  // The map is sorted, so tables for hi, bn and mr come out as bn, hi, mr after English.
  for (const auto& [code, table] : others_) out.push_back(code);
  return out;
}

const Result<TextCatalogue>& builtInTexts() {
  // A failed build is kept as well: later calls get the same Error and nothing is retried.
  static const Result<TextCatalogue> built = [] {
    std::vector<TextCatalogue::File> files;
    for (size_t i = 0; i < kEmbeddedTextCount; ++i) {
      const EmbeddedText& e = kEmbeddedTexts[i];
      files.push_back({e.code, std::string_view(e.data, e.size), e.name});
    }
    return TextCatalogue::build(files, APP_NAME);
  }();
  return built;
}

std::string Said::english() const {
  const auto& cat = builtInTexts();
  // Without a catalogue the key stands in for the text, so a sentence can still be formed.
  const std::string text = cat.ok() ? cat.value().text(DEFAULT_LANG, key) : key;
  // The temporary from json() lives until the call returns, so the reference to its "params" is
  // valid throughout.
  return fillPlaceholders(text, json()["params"]);
}

Json Said::json() const {
  Json values = Json::object();
  for (const auto& [name, value] : params) values[name] = value;
  return Json{{"key", key}, {"params", std::move(values)}};
}

Error keyedError(std::string_view key, TextValues params) {
  Said said{std::string(key), std::move(params)};
  // Made before the key and params are moved out in the next line, since it reads both.
  std::string sentence = said.english();
  return Error{std::move(sentence), std::move(said.key), std::move(said.params)};
}

}  // namespace brisko
