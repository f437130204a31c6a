#pragma once
// Failures are values: an operation gives either its value or an Error whose
// message is the English sentence the command line and the logs read.
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brisko {

// The values put into a catalogue text's placeholders, by name.
using TextValues = std::vector<std::pair<std::string, std::string>>;

// A refusal a screen shows also names its catalogue text (`key`, with the
// values of its placeholders), so the page can say it in the person's
// language; `message` stays the English sentence. Made by `refusal` in
// shell/texts.hpp, which takes the English from the catalogue too.
struct Error {
  std::string message;
  std::string key = {};
  TextValues params = {};
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).message; }
  // The whole failure, to hand on with its key.
  const Error& failure() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace brisko
