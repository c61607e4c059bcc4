#pragma once
// Character classes as the Markdown parser sees them: Unicode white space
// (category Zs plus tab, line feed, form feed, carriage return) and
// punctuation (ASCII punctuation plus the Unicode P categories). The writer
// uses them to predict whether an emphasis marker will be recognised.

#include <cstddef>
#include <string_view>

namespace tessary::markdown {

bool is_unicode_whitespace(char32_t character);
bool is_unicode_punctuation(char32_t character);
bool is_ascii_punctuation(char character);
bool is_ascii_alphanumeric(char character);

}  // namespace tessary::markdown
