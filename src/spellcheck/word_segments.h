#pragma once
// Word segmentation as the checkers see text: UAX #29 word boundaries with
// every segment kept, spaces and punctuation included.

#include <cstddef>
#include <functional>
#include <string_view>

namespace tessary::spellcheck {

// Calls `visit(start, end)` with the byte range of each segment in order
// until it answers false.
void for_each_segment(std::string_view text, const std::function<bool(std::size_t, std::size_t)>& visit);

// A segment is a word when it holds a letter: A to Z, a to z, or a
// character from U+00AA upwards with the Alphabetic property. Digits alone
// are no word.
bool has_letter(std::string_view segment);

}  // namespace tessary::spellcheck
