/*
 * Turns text ranges and layout changes into damage rectangles for the frame pacer. For a layout
 * change it compares the paragraphs of the old and new layout within the view, in both directions,
 * and damages the rows that differ, then the code backgrounds found on one side only. A change of
 * column, scale, top padding or colours is not worked out row by row: the answer is false and the
 * damage is left to the caller.
 */
#include "rendering/damage.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "text_layout/query.h"

namespace tessary::rendering {

namespace {

using text_layout::DocumentLayout;
using text_layout::ParagraphLayout;

bool same_paragraph(const DocumentLayout& a, std::size_t i, const DocumentLayout& b, std::size_t j) {
  // A paragraph at another height has to be drawn again even if its content is the same, so the
  // tops must match exactly.
  if (a.tops[i] != b.tops[j]) return false;
  const auto& left = a.paragraphs[i];
  const auto& right = b.paragraphs[j];
  // Engines share unchanged paragraphs; another engine's equal one is
  // compared by value.
  return left == right || (left && right && *left == *right);
}

// Whether paragraph `index` of `one` is drawn the same in `other`, where the
// paragraphs after an edit have moved `shift` places.
bool unchanged_in(const DocumentLayout& one, std::size_t index, const DocumentLayout& other, std::ptrdiff_t shift) {
  // The same index fits paragraphs before an edit, the shifted one those after it. If one
  // paragraph of five is split in two, shift is 1 and old index 3 is also tried against new index
  // 4; it matches if its top stayed the same.
  if (index < other.paragraphs.size() && same_paragraph(one, index, other, index)) return true;
  const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(index) + shift;
  return shift != 0 && moved >= 0 && static_cast<std::size_t>(moved) < other.paragraphs.size() &&
         same_paragraph(one, index, other, static_cast<std::size_t>(moved));
}

struct Span {
  float top = 0;
  float bottom = 0;
};

// From the paragraph's top (less half a line, for ink that rises above it)
// to the next paragraph's top, or to the end of the last one.
Span row_of(const DocumentLayout& layout, std::size_t index) {
  const ParagraphLayout& paragraph = *layout.paragraphs[index];
  const float top = layout.tops[index];
  float bottom = index + 1 < layout.tops.size() ? layout.tops[index + 1]
                                                 : top + paragraph.height + paragraph.space_after;
  float row_top = top - paragraph.line_height / 2;
  // The lower edge gets half a line as well. With top 100, height 40, line height 20 and the next
  // top at 150, the row runs from 90 to 160.
  bottom = std::max(bottom, top + paragraph.height) + paragraph.line_height / 2;
  for (const auto* rects : {&paragraph.decorations, &paragraph.bullets}) {
    for (const text_layout::LayoutRect& rect : *rects) {
      // These rectangles are relative to the paragraph's top; they can widen the row but not
      // shrink it.
      row_top = std::min(row_top, top + rect.y);
      bottom = std::max(bottom, top + rect.y + rect.height);
    }
  }
  return {row_top, bottom};
}

// The changed rows of `one` (those not drawn the same in `other`) that meet
// the view, merged where they touch.
void changed_rows(const DocumentLayout& one, const DocumentLayout& other, std::ptrdiff_t shift, float view_top,
                  float view_bottom, std::vector<Span>& out) {
  if (one.paragraphs.empty()) return;
  // Rows reach at most a line above their top: start one paragraph early.
  auto first = std::lower_bound(one.tops.begin(), one.tops.end(), view_top);
  // The search relies on ascending tops. With tops 0, 50 and 120 and a view from 100, it finds
  // index 2 and the loop starts at 1, the paragraph that reaches into the view.
  std::size_t index = first == one.tops.begin() ? 0 : static_cast<std::size_t>(first - one.tops.begin()) - 1;
  for (; index < one.paragraphs.size() && one.tops[index] < view_bottom + 1; ++index) {
    if (unchanged_in(one, index, other, shift)) continue;
    const Span row = row_of(one, index);
    // Neighbouring rows overlap by their half-line margins, so a run of changed paragraphs becomes
    // a single span.
    if (!out.empty() && row.top <= out.back().bottom) {
      out.back().bottom = std::max(out.back().bottom, row.bottom);
    } else {
      out.push_back(row);
    }
  }
}

using RectKey = std::tuple<float, float, float, float, std::array<float, 4>>;
RectKey key_of(const text_layout::CodeBackground& background) {
  const auto& r = background.rect;
  // The colour is part of the key, so a background that only changed colour counts as changed.
  return {r.y, r.x, r.width, r.height, r.color};
}

// Code backgrounds of one band that the other does not have, at x + column.
void changed_backgrounds(const text_layout::TextLayout& one, const text_layout::TextLayout& other,
                         std::vector<text_layout::LayoutRect>& out) {
  std::vector<RectKey> theirs;
  theirs.reserve(other.code_backgrounds.size());
  for (const auto& background : other.code_backgrounds) theirs.push_back(key_of(background));
  // Sorted once, so that each lookup below is a binary search.
  std::sort(theirs.begin(), theirs.end());
  for (const auto& background : one.code_backgrounds) {
    if (!std::binary_search(theirs.begin(), theirs.end(), key_of(background))) out.push_back(background.rect);
  }
}

}  // namespace

void push_range_rects(FramePacer& pacer, const text_layout::TextLayout& layout, std::uint64_t start,
                      std::uint64_t end) {
  push_selection_rects(pacer, layout, start, end, 0.0f);
}

void push_selection_rects(FramePacer& pacer, const text_layout::TextLayout& layout, std::uint64_t start,
                          std::uint64_t end, float minimum_width) {
  // An empty or reversed range covers nothing, and a full frame already includes whatever would be
  // added.
  if (start >= end || pacer.full_frame) return;
  for (const text_layout::SelectionRect& rect : text_layout::selection_rects(layout, start, end)) {
    // Selection rectangles are relative to the text column, hence the added left x. One narrower
    // than minimum_width is widened to the right.
    pacer.add_damage_rect(
        {rect.x + layout.column_left_x, rect.y, std::max(rect.width, minimum_width), rect.height});
  }
}

bool damage_changed_rows(FramePacer& pacer, const LayoutChange& change, float view_top, float view_bottom,
                         float width) {
  const DocumentLayout& before = change.before;
  const DocumentLayout& after = change.after;
  // These values can affect the whole page, and the paragraph comparison below does not look at
  // them. Nothing has been added to the pacer at this point.
  if (before.column_left_x != after.column_left_x || before.column_width != after.column_width ||
      before.scale != after.scale || before.top_padding != after.top_padding || !(before.colors == after.colors)) {
    return false;
  }
  if (pacer.full_frame) return true;
  // Both sizes are cast before the subtraction, because going from 12 paragraphs to 10 must give
  // -2 and not wrap around.
  const auto shift =
      static_cast<std::ptrdiff_t>(after.paragraphs.size()) - static_cast<std::ptrdiff_t>(before.paragraphs.size());
  std::vector<Span> old_rows;
  std::vector<Span> new_rows;
  changed_rows(before, after, shift, view_top, view_bottom, old_rows);
  // The old rows are damaged to remove what was there, the new ones to draw what is there now.
  // Seen from the new layout, the shift runs the other way.
  changed_rows(after, before, -shift, view_top, view_bottom, new_rows);
  old_rows.insert(old_rows.end(), new_rows.begin(), new_rows.end());
  for (const Span& row : old_rows) {
    const float top = std::max(row.top, view_top);
    const float bottom = std::min(row.bottom, view_bottom);
    // A span has no horizontal extent, so the row is damaged over the full width. What lies
    // outside the view is cut off, and a row with nothing left is dropped.
    if (bottom > top) pacer.add_damage_rect({0, top, width, bottom - top});
  }
  std::vector<text_layout::LayoutRect> backgrounds;
  changed_backgrounds(change.before_text, change.after_text, backgrounds);
  changed_backgrounds(change.after_text, change.before_text, backgrounds);
  for (const text_layout::LayoutRect& rect : backgrounds) {
    const float top = std::max(rect.y, view_top);
    const float bottom = std::min(rect.y + rect.height, view_bottom);
    // The new column's left x also fits backgrounds from the old layout, since the columns were
    // found equal above.
    if (bottom > top) pacer.add_damage_rect({rect.x + after.column_left_x, top, rect.width, bottom - top});
  }
  return true;
}

}  // namespace tessary::rendering
