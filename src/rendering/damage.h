#pragma once
// Turning changes into damage: byte ranges become the rectangles they cover,
// and a new layout is compared with the one on screen so that only the rows
// it really changed are drawn again.

#include <cstdint>

#include "rendering/frame_pacer.h"
#include "text_layout/engine/paragraph_layout.h"
#include "text_layout/layout.h"

namespace tessary::rendering {

// The rectangles of [start, end), one per visual line, moved right by the
// column's left x, as damage; nothing for an empty range or while a full
// frame is due.
void push_range_rects(FramePacer& pacer, const text_layout::TextLayout& layout, std::uint64_t start,
                      std::uint64_t end);

// The same, each rectangle at least `minimum_width` wide (an empty line's
// selection still shows).
void push_selection_rects(FramePacer& pacer, const text_layout::TextLayout& layout, std::uint64_t start,
                          std::uint64_t end, float minimum_width);

// What two layouts of the same document show differently.
struct LayoutChange {
  const text_layout::DocumentLayout& before;
  const text_layout::DocumentLayout& after;
  const text_layout::TextLayout& before_text;  // their bands, for what spans paragraphs
  const text_layout::TextLayout& after_text;
};

// Damages, across `width` and within [view_top, view_bottom), the rows of
// every paragraph whose layout or top differs between the two layouts, at
// its old and its new place, and every code background that changed. False
// when the layouts cannot be compared row by row (another column, scale or
// colours): then the caller redraws everything.
bool damage_changed_rows(FramePacer& pacer, const LayoutChange& change, float view_top, float view_bottom,
                         float width);

}  // namespace tessary::rendering
