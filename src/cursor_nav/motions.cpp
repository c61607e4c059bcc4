/*
 * Works out where a motion lands and writes it through the references in CaretState, so although
 * that struct is passed by value the editor's own fields change. The public functions only fix
 * direction and extension for a few shared helpers, which take a target from grapheme boundaries
 * or from the layout, place the caret, then settle affinity and the sticky x. Layout lookups
 * depend on the old head and affinity, so they must run before the caret is placed. Paging
 * differs: it stores the sticky x but leaves placing to its caller.
 */
#include "cursor_nav/motions.h"

#include <algorithm>

#include "cursor_nav/boundaries.h"
#include "text_layout/query.h"

namespace tessary::cursor_nav {

using text_layout::offset_at_x;
using text_layout::TextLayout;

namespace {

// An offset read from a layout, made safe for this text: within it and on a
// character boundary.
std::uint64_t snap_to_text(const Rope& text, std::uint64_t offset) {
  offset = std::min(offset, text.len_bytes());
  while (offset > 0 && !text.is_char_boundary(offset)) --offset;
  return offset;
}

// With extend the anchor stays and the selection runs from it to the new head; otherwise both meet
// and the selection is empty. Affinity is left to the caller, which must set it after this.
void place(CaretState& caret, std::uint64_t offset, bool extend) {
  caret.head = offset;
  if (!extend) caret.anchor = offset;
}

bool line_has_glyphs(const TextLayout& layout, std::size_t index) {
  return !text_layout::glyph_range(layout, layout.lines[index]).empty();
}

// The sticky x: the kept one, or the caret's own x, which is then kept.
float sticky_x(CaretState& caret, const TextLayout& layout) {
  // The position is measured only when no x is kept, so a run of vertical moves through shorter
  // lines still aims at the x where it began.
  float x = caret.preferred_x ? *caret.preferred_x : text_layout::caret_position(layout, caret.head, caret.affinity).x;
  caret.preferred_x = x;
  return x;
}

void horizontal_left(CaretState& caret, bool extend) {
  std::uint64_t target;
  // A plain move with a selection only collapses it, without stepping a cluster: anchor 3 and head
  // 8 give 3.
  if (!extend && caret.anchor != caret.head) {
    target = std::min(caret.anchor, caret.head);
  } else {
    // At the start of the text nothing changes, not even affinity or the sticky x.
    if (caret.head == 0) return;
    target = prev_grapheme_boundary(caret.text, caret.head).value_or(0);
  }
  place(caret, target, extend);
  caret.affinity = affinity_at(caret.text, target);
  caret.preferred_x.reset();
}

void horizontal_right(CaretState& caret, bool extend) {
  const std::uint64_t length = caret.text.len_bytes();
  std::uint64_t target;
  if (!extend && caret.anchor != caret.head) {
    target = std::max(caret.anchor, caret.head);
  } else {
    if (caret.head >= length) return;
    target = next_grapheme_boundary(caret.text, caret.head).value_or(length);
  }
  place(caret, target, extend);
  // Where a line wraps, the end of one visual line and the start of the next can share an offset;
  // 1 shows the caret on the line it is moving into.
  caret.affinity = 1;
  caret.preferred_x.reset();
}

void home(CaretState& caret, const TextLayout& layout, bool extend) {
  if (layout.lines.empty()) return;
  std::size_t line = text_layout::visual_line_of(layout, caret.head, caret.affinity);
  place(caret, snap_to_text(caret.text, layout.lines[line].start), extend);
  // The target is the line's own start, so 0 would attach the caret to the line before, and a
  // second press would then work on that line.
  caret.affinity = 1;
  caret.preferred_x.reset();
}

void end(CaretState& caret, const TextLayout& layout, bool recompute_affinity, bool extend) {
  if (layout.lines.empty()) return;
  std::size_t line = text_layout::visual_line_of(layout, caret.head, caret.affinity);
  std::uint64_t target = snap_to_text(caret.text, layout.lines[line].content_end());
  place(caret, target, extend);
  // At a wrap, 0 keeps the caret on the line just ended. The recomputed value is 1 only right
  // after a line feed, as on an empty line below another.
  caret.affinity = recompute_affinity ? affinity_at(caret.text, target) : 0;
  caret.preferred_x.reset();
}

void vertical(CaretState& caret, const TextLayout& layout, bool up, bool extend) {
  // Must come before place, since it may measure the caret at its old position. Unlike the other
  // motions, this one does not reset the sticky x.
  float x = sticky_x(caret, layout);
  std::uint64_t target = 0;
  if (!layout.lines.empty()) {
    std::size_t line = text_layout::visual_line_of(layout, caret.head, caret.affinity);
    if (up) {
      target = line == 0 ? 0 : offset_at_x(layout, line - 1, x);
    } else {
      target = line + 1 >= layout.lines.size() ? layout.lines[line].end : offset_at_x(layout, line + 1, x);
    }
  }
  place(caret, snap_to_text(caret.text, target), extend);
  caret.affinity = 1;
}

std::uint64_t page_offset(CaretState& caret, const TextLayout& layout, float page_height, bool up) {
  const auto& lines = layout.lines;
  if (lines.empty()) return caret.head;
  std::size_t current = text_layout::visual_line_of(layout, caret.head, caret.affinity);
  float y = text_layout::caret_position(layout, caret.head, caret.affinity).y;
  float x = sticky_x(caret, layout);
  float target_y = up ? std::max(y - page_height, 0.0f) : y + page_height;

  auto found = std::partition_point(lines.begin(), lines.end(), [&](const text_layout::LayoutLine& line) {
    return !(line.top + line.height > target_y);
  });
  // A target below the last line's bottom lands on the last line.
  std::size_t target = found == lines.end() ? lines.size() - 1 : static_cast<std::size_t>(found - lines.begin());

  // Lines outside the laid-out band (and empty lines) have no glyphs to aim
  // at; walk towards the caret to the first line that has some.
  std::size_t landing = target;
  if (!line_has_glyphs(layout, target)) {
    if (target <= current) {
      for (std::size_t i = target + 1; i < lines.size(); ++i) {
        if (line_has_glyphs(layout, i)) {
          landing = i;
          break;
        }
      }
    } else {
      for (std::size_t i = target; i-- > 0;) {
        if (line_has_glyphs(layout, i)) {
          landing = i;
          break;
        }
      }
    }
  }
  return snap_to_text(caret.text, offset_at_x(layout, landing, x));
}

}  // namespace

void move_left(CaretState caret) { horizontal_left(caret, false); }
void move_right(CaretState caret) { horizontal_right(caret, false); }
void select_left(CaretState caret) { horizontal_left(caret, true); }
void select_right(CaretState caret) { horizontal_right(caret, true); }

void move_home(CaretState caret, const TextLayout& layout) { home(caret, layout, false); }
void select_home(CaretState caret, const TextLayout& layout) { home(caret, layout, true); }
void move_end(CaretState caret, const TextLayout& layout, bool recompute_affinity) {
  end(caret, layout, recompute_affinity, false);
}
void select_end(CaretState caret, const TextLayout& layout, bool recompute_affinity) {
  end(caret, layout, recompute_affinity, true);
}

void move_up(CaretState caret, const TextLayout& layout) { vertical(caret, layout, true, false); }
void move_down(CaretState caret, const TextLayout& layout) { vertical(caret, layout, false, false); }
void select_up(CaretState caret, const TextLayout& layout) { vertical(caret, layout, true, true); }
void select_down(CaretState caret, const TextLayout& layout) { vertical(caret, layout, false, true); }

std::uint64_t page_up_offset(CaretState caret, const TextLayout& layout, float page_height) {
  return page_offset(caret, layout, page_height, true);
}
std::uint64_t page_down_offset(CaretState caret, const TextLayout& layout, float page_height) {
  return page_offset(caret, layout, page_height, false);
}

}  // namespace tessary::cursor_nav
