#pragma once
// Word counting for goals, the rhythm and export.
//
// A word character is a character with the Unicode Alphabetic property, a
// number (general category Nd, Nl or No), the apostrophe U+0027 or the right
// single quotation mark U+2019; a word is a maximal run of word characters.
// So "don’t" and "l’été" are one word each, "rock ’n’ roll" three and "3.14"
// two. Counts saturate at the largest 32-bit value.

#include <cstdint>
#include <string_view>

#include "document/document.h"
#include "rope/rope.h"

namespace tessary::words {

// True for a word character (see above).
bool is_word_character(char32_t character);

// The words of a text.
std::uint32_t count_words(std::string_view text);

// The rich editor's count: the words of every line of the document whose
// block is not a code block (a line past the last block takes the last one).
std::uint32_t word_count(const document::Document& document);

// The raw editor's count: the words of the whole Markdown source, markers,
// code blocks, link targets and fence info words included.
std::uint32_t word_count(const Rope& source);

}  // namespace tessary::words
