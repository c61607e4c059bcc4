#pragma once
// Caret motions by character, by visual line, vertically with a sticky x, and
// by page. The visual-line motions read the published layout; offsets taken
// from it are clamped to the text and snapped to a character boundary, since
// the layout may have been made for a slightly older text.

#include <cstdint>

#include "cursor_nav/caret_state.h"
#include "text_layout/layout.h"

namespace tessary::cursor_nav {

// By grapheme cluster. A non-empty selection collapses to its nearer end.
void move_left(CaretState caret);
void move_right(CaretState caret);
void select_left(CaretState caret);
void select_right(CaretState caret);

// To the start or the end (before its line feed) of the caret's visual line.
// move_end keeps the caret drawn at the end of a wrapped line (affinity 0)
// unless recompute_affinity asks for the affinity of the offset itself.
void move_home(CaretState caret, const text_layout::TextLayout& layout);
void select_home(CaretState caret, const text_layout::TextLayout& layout);
void move_end(CaretState caret, const text_layout::TextLayout& layout, bool recompute_affinity);
void select_end(CaretState caret, const text_layout::TextLayout& layout, bool recompute_affinity);

// One visual line up or down at the sticky x (the caret's x when none is
// kept yet). Up from the first line goes to 0, down from the last line to its
// end.
void move_up(CaretState caret, const text_layout::TextLayout& layout);
void move_down(CaretState caret, const text_layout::TextLayout& layout);
void select_up(CaretState caret, const text_layout::TextLayout& layout);
void select_down(CaretState caret, const text_layout::TextLayout& layout);

// The offset one page height above or below the caret at the sticky x, which
// they store; the caller places the caret. The landing line skips lines
// without glyphs (outside the laid-out band, or empty) towards the caret.
std::uint64_t page_up_offset(CaretState caret, const text_layout::TextLayout& layout, float page_height);
std::uint64_t page_down_offset(CaretState caret, const text_layout::TextLayout& layout, float page_height);

}  // namespace tessary::cursor_nav
