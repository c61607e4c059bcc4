#pragma once
// The caret fields that every motion works on, as references, so that the rich
// and the raw editor can both pass their own fields to the same motions.

#include <cstdint>
#include <optional>

#include "rope/rope.h"

namespace tessary::cursor_nav {

struct CaretState {
  const Rope& text;
  std::uint64_t& anchor;
  std::uint64_t& head;  // the caret
  // 1 when an offset equal to the start of a visual line belongs to that line
  // (the caret is drawn at its start), 0 when it belongs to the line before
  // (drawn at that line's end).
  std::uint8_t& affinity;
  // The sticky x of vertical and page motions, in layout units; absent until
  // a vertical motion sets it, and forgotten by every other motion.
  std::optional<float>& preferred_x;
};

}  // namespace tessary::cursor_nav
