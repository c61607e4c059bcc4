#pragma once
// Typographic substitutions made while typing: curly quotes and apostrophes,
// an em dash for two hyphens and an ellipsis for three full stops.

#include <cstdint>
#include <optional>
#include <string>

namespace tessary::editor {

struct SmartPunctuation {
  enum class Kind : std::uint8_t { Char, Replace };
  Kind kind = Kind::Char;
  // For Char: the character to insert.
  char32_t character = 0;
  // For Replace: the text that takes the place of the `count` characters
  // before the caret (each of them one byte long).
  std::string text;
  std::uint64_t count = 0;

  static SmartPunctuation insert(char32_t c) { return {Kind::Char, c, {}, 0}; }
  static SmartPunctuation replace(std::string text, std::uint64_t count) {
    return {Kind::Replace, 0, std::move(text), count};
  }
  bool operator==(const SmartPunctuation&) const = default;
};

// What typing `typed` inserts, given the character before the caret and the
// one before that (absent at the start of the text).
SmartPunctuation smart_punctuation(char32_t typed, std::optional<char32_t> before,
                                   std::optional<char32_t> before_that);

}  // namespace tessary::editor
