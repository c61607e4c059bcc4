#pragma once
// Character classes as the Markdown parser sees them: Unicode white space
// (category Zs plus tab, line feed, form feed, carriage return) and
// punctuation (ASCII punctuation plus the Unicode P categories). The writer
// uses them to predict whether an emphasis marker will be recognised.

#include <cstddef>
#include <string_view>

namespace tessary::markdown {

// Decodes the UTF-8 character at `position`; `length` receives its byte
// length (1 for an invalid byte, which decodes as U+FFFD).
char32_t decode_utf8_at(std::string_view text, std::size_t position, std::size_t& length);
// The start of the character that ends just before `position`.
std::size_t previous_char_start(std::string_view text, std::size_t position);

bool is_unicode_whitespace(char32_t character);
bool is_unicode_punctuation(char32_t character);
bool is_ascii_punctuation(char character);
bool is_ascii_alphanumeric(char character);

}  // namespace tessary::markdown
