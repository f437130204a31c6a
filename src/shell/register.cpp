// The presentation shell's operations: the text catalogue and its languages.
#include "bridge/registry.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

std::string langArg(const Args& a, size_t i) {
  std::string lang = a.text(i);
  return lang.empty() ? std::string(DEFAULT_LANG) : lang;
}

}  // namespace

void registerShellOperations(Registry& r) {
  // texts(lang) -> {key: text} for the language, English filled in where it lacks a key.
  r.add("texts", [](OpContext&, const Args& a) -> Result<Json> {
    const auto& cat = builtInTexts();
    if (!cat.ok()) return Error{cat.error()};
    return cat.value().table(langArg(a, 0));
  });

  // t(lang, key, params?) -> the text with its placeholders filled once.
  r.add("t", [](OpContext&, const Args& a) -> Result<Json> {
    const auto& cat = builtInTexts();
    if (!cat.ok()) return Error{cat.error()};
    const std::string key = a.text(1);
    if (key.empty()) return Error{"Say which text to look up: the key is empty."};
    const Json& params = a.objectOrEmpty(2, "the values for the placeholders");
    return Json(fillPlaceholders(cat.value().text(langArg(a, 0), key), params));
  });

  // langs() -> [{code, label}] in picker order.
  r.add("langs", [](OpContext&, const Args&) -> Result<Json> {
    Json out = Json::array();
    for (const Language& l : languages()) out.push_back(Json{{"code", l.code}, {"label", l.label}});
    return out;
  });
}

}  // namespace brisko
