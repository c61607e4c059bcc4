#pragma once
// A bounded window of the rope's text around an offset, for the boundary
// functions. It covers the text line that holds the offset (without its line
// feed) when the line is short enough; a longer line is cut to a few KB on
// either side of the offset, at positions that are word and grapheme
// boundaries whatever surrounds them, so that segmenting the window gives the
// same answers near the offset as segmenting the whole line would. Motions
// therefore cost the same on a short note and on a novel written as one
// paragraph. A window within one rope chunk is a view; otherwise it is copied.

#include <cstdint>
#include <string>
#include <string_view>

#include "rope/rope.h"

namespace tessary::cursor_nav::detail {

struct TextWindow {
  std::uint64_t start = 0;  // absolute offset of text()[0]
  // True when the window starts at the start of the text line.
  bool at_line_start = false;
  // True when the window ends at the end of the text line (before its line
  // feed, or at the end of the text).
  bool at_line_end = false;
  // When at_line_end: whether a line feed follows the window.
  bool line_feed_follows = false;
  // The window's text lies in `chunk` (a view into the rope) or, when it
  // spans several chunks, in `storage`, from `first` for `size` bytes.
  std::string_view chunk;
  std::string storage;
  bool owned = false;
  std::size_t first = 0;
  std::size_t size = 0;

  std::string_view text() const {
    return (owned ? std::string_view(storage) : chunk).substr(first, size);
  }
  std::uint64_t end() const { return start + size; }
};

// The window around offset (at most len_bytes), reaching at most `reach` bytes
// on either side of it. The offset always lies within [start, end()].
TextWindow window_around(const Rope& text, std::uint64_t offset, std::uint64_t reach);

}  // namespace tessary::cursor_nav::detail
