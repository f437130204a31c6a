#pragma once
// Texts the khata writes in two languages at once: English, which the
// records and the command line read, and the session's language for the
// screen. A ledger line is built of pieces (a catalogue text, a mode word,
// a note the user typed), so both are built side by side, piece by piece.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "shell/texts.hpp"

namespace brisko {

// The catalogue text of `key` in `lang` with its placeholders filled.
std::string sayIn(std::string_view lang, std::string_view key, const TextValues& params = {});

// The session's language ("en" when none is set).
std::string langOf(const class State& state);

class Words {
 public:
  explicit Words(std::string_view lang) : lang_(lang) {}
  // A catalogue text.
  Words& say(std::string_view key, const TextValues& params = {});
  // A catalogue text whose placeholders are themselves words of each language.
  Words& say(std::string_view key, const TextValues& english, const TextValues& local);
  // Text that is the same in every language (a note, a number).
  Words& raw(std::string_view text);
  const std::string& english() const { return english_; }
  const std::string& local() const { return local_; }

 private:
  std::string lang_;
  std::string english_, local_;
};

}  // namespace brisko
