#pragma once
// The catalogue files as compiled into the program. The definitions are
// generated at build time from resources/texts/*.json (embed_texts.cmake).
#include <cstddef>

namespace brisko {

struct EmbeddedText {
  const char* code;  // the language: the folder the file is in
  const char* name;  // "<code>/<area>.json", for error sentences
  const char* data;  // the file's bytes
  std::size_t size;
};

extern const EmbeddedText kEmbeddedTexts[];
extern const std::size_t kEmbeddedTextCount;

}  // namespace brisko
