#pragma once
// Makes Markdown source safe to hand to the parser: invalid UTF-8 and NUL
// bytes become U+FFFD (so that source positions stay exact), and a table
// whose padded cell count would be huge is kept as paragraph text instead,
// because the parser pads every row to the header's width.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary::markdown {

inline constexpr std::size_t MAX_TABLE_CELLS = 100000;
inline constexpr std::size_t MAX_TABLE_PADDING_FACTOR = 16;

// Returns true and fills `out` when the source had to change; otherwise the
// source can be parsed as it is.
bool guard_markdown_source(std::string_view source, std::string& out);

// Replaces every NUL byte and every maximal invalid UTF-8 subpart with one
// U+FFFD each.
// Returns false (and leaves `out` alone) when the text is already clean.
bool clean_utf8(std::string_view text, std::string& out);

}  // namespace tessary::markdown
