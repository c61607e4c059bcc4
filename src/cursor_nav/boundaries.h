#pragma once
// Grapheme and word boundaries in the rope, read only. Offsets are UTF-8 byte
// offsets on character boundaries within [0, len_bytes]. Each function looks
// only at the text around the offset (the line, or a few KB of a long line),
// never at the whole text.

#include <cstdint>
#include <optional>
#include <utility>

#include "rope/rope.h"

namespace tessary::cursor_nav {

// The end of the extended grapheme cluster that starts at or holds the offset
// (flags, emoji sequences, a letter with its combining marks and Indic
// conjuncts stay whole); absent at or after the end of the text.
std::optional<std::uint64_t> next_grapheme_boundary(const Rope& text, std::uint64_t offset);
// The start of the cluster before the offset; absent at 0.
std::optional<std::uint64_t> prev_grapheme_boundary(const Rope& text, std::uint64_t offset);

// The affinity of an offset reached by a leftward move: 1 right after a line
// feed (the caret belongs to the line that starts there), otherwise 0.
std::uint8_t affinity_at(const Rope& text, std::uint64_t offset);

// Word motion. A word is a segment between two word boundaries that holds at
// least one letter or digit, so runs of spaces and punctuation are skipped
// while "don't" and "3.14" count as one word each. Both work within the line
// that holds the offset and step over a line feed as one move.
//
// The end of the first word that ends after the offset; from the end of a
// line's text, the start of the next line.
std::uint64_t next_word_boundary(const Rope& text, std::uint64_t offset);
// The start of the word that holds the offset or ends at it, else of the last
// word before it, else the line's start; from a line's start, the end of the
// previous line's text.
std::uint64_t prev_word_boundary(const Rope& text, std::uint64_t offset);

// What a double click selects: the word under the offset, or the run of
// spaces and punctuation between the words around it. An empty range at the
// offset on an empty line or at the end of a line's text.
std::pair<std::uint64_t, std::uint64_t> word_range_at(const Rope& text, std::uint64_t offset);

}  // namespace tessary::cursor_nav
