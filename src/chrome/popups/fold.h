#pragma once
// Lower-casing for matching typed text against names and passages: every
// character replaced by its full lower-case mapping (which may be several
// characters: "İ" gives "i" and a combining dot), character by character.

#include <string>
#include <string_view>
#include <vector>

namespace tessary::chrome::popups {

// The lower-cased characters of `text` (invalid bytes as U+FFFD).
std::u32string folded_characters(std::string_view text);

// The same lower-cased characters as UTF-8 (invalid bytes as U+FFFD).
std::string folded_text(std::string_view text);

// Unicode white space (the White_Space property).
bool is_white_space(char32_t character);

}  // namespace tessary::chrome::popups
