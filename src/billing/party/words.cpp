/*
 * Looks up catalogue texts and appends each piece to an English and a local string in the same
 * call, so the two stay in step; pieces join with no separator added.
 */
#include "billing/party/words.hpp"

#include "core/state.hpp"

namespace brisko {

std::string sayIn(std::string_view lang, std::string_view key, const TextValues& params) {
  // If the built-in texts are not ok, the key itself stands in for the text.
  const auto& texts = builtInTexts();
  return fillPlaceholders(texts.ok() ? texts.value().text(lang, key) : std::string(key),
                          Said{std::string(key), params}.json()["params"]);
}

std::string langOf(const State& state) {
  const Value& lang = state.value("lang");
  return lang.is_string() && !lang.string().empty() ? std::string(lang.string()) : std::string(DEFAULT_LANG);
}

Words& Words::say(std::string_view key, const TextValues& params) {
  english_ += sayIn(DEFAULT_LANG, key, params);
  local_ += sayIn(lang_, key, params);
  return *this;
}

Words& Words::say(std::string_view key, const TextValues& english, const TextValues& local) {
  english_ += sayIn(DEFAULT_LANG, key, english);
  local_ += sayIn(lang_, key, local);
  return *this;
}

Words& Words::raw(std::string_view text) {
  english_ += text;
  local_ += text;
  return *this;
}

}  // namespace brisko
