// How edits, ranges and the selection become damage for the next frame.

#include <algorithm>
#include <utility>

#include "rendering/damage.h"
#include "rendering/decoration_layers.h"
#include "rendering/renderer.h"
#include "text_layout/query.h"

namespace tessary::rendering {

void Renderer::record_edit(const editor::EditHint& hint) {
  instances_stale_ = true;
  // A ranged edit is damaged exactly once its layout arrives: the rows it
  // changed, old and new (upload_text_instances). Anything else may have
  // changed anything.
  if (hint.kind != editor::EditHintKind::Deleted && hint.kind != editor::EditHintKind::Inserted) {
    pacer_.request_full_frame();
  }
  // The caret shows fully again and its blink starts from here.
  restart_caret_blink(caret_, clock_->steady_now());
  // The merge reads an empty hint as "nothing yet"; here an edit without a
  // hint means anything may have changed, and that must survive the edits
  // after it in the same batch (else the relayout would apply only theirs).
  if (!edit_pending_) {
    pending_edit_ = hint;
    edit_pending_ = true;
  } else if (pending_edit_.kind != editor::EditHintKind::None) {
    editor::merge_edit_hint(pending_edit_, hint);
  }
}

editor::EditHint Renderer::take_pending_edit() {
  edit_pending_ = false;
  return std::exchange(pending_edit_, editor::EditHint::none());
}

void Renderer::damage_below_offset(std::uint64_t offset) {
  if (!current_layout_ || current_layout_->lines.empty()) return;
  const text_layout::LayoutLine& line = current_layout_->lines[text_layout::line_index_at(*current_layout_, offset)];
  const float scroll = scroll_.offset();
  const float top = std::max(line.top, scroll);
  const float bottom = scroll + static_cast<float>(surface_height());
  if (bottom > top) pacer_.add_damage_rect({0, top, static_cast<float>(surface_width()), bottom - top});
}

void Renderer::damage_find_matches() {
  if (find_matches_.empty() || !current_layout_) return;
  const std::vector<ByteRange> matches = find_matches_;
  for (const auto& [start, end] : matches) push_range_rects(pacer_, *current_layout_, start, end);
}

void Renderer::damage_selection(std::uint64_t anchor, std::uint64_t head) {
  const bool fresh = selection_damage_ && selection_damage_->anchor == anchor && selection_damage_->head == head &&
                     selection_damage_->layout_generation == layout_generation_;
  if (!fresh) {
    if (!current_layout_) return;
    SelectionDamageCache cache{anchor, head, layout_generation_, {}};
    const float minimum = 20.0f * scale_factor_;
    for (const text_layout::SelectionRect& rect :
         text_layout::selection_rects(*current_layout_, std::min(anchor, head), std::max(anchor, head))) {
      cache.rects.push_back(
          {rect.x + current_layout_->column_left_x, rect.y, std::max(rect.width, minimum), rect.height});
    }
    selection_damage_ = std::move(cache);
  }
  for (const DamageRect& rect : selection_damage_->rects) pacer_.add_damage_rect(rect);
}

void Renderer::set_spelling_ranges(std::span<const ByteRange> ranges) {
  const auto damage_shown = [this] {
    if (!current_layout_) return;
    const auto [band_start, band_end] = band_offsets(*current_layout_);
    for (const auto& [start, end] : ranges_in_band(spelling_ranges_, band_start, band_end)) {
      push_range_rects(pacer_, *current_layout_, start, end);
    }
  };
  if (instances_stale_) {
    // The layout on screen is older than the text the ranges speak of.
    pacer_.request_full_frame();
  } else {
    damage_shown();
  }
  spelling_ranges_.assign(ranges.begin(), ranges.end());
  // Drawing looks only at the ranges around the view, which needs them in order.
  if (!std::ranges::is_sorted(spelling_ranges_)) std::ranges::sort(spelling_ranges_);
  if (!instances_stale_) damage_shown();
  build_range_layers();
}

void Renderer::set_find_matches(std::vector<ByteRange> matches, std::optional<std::size_t> current) {
  if (instances_stale_) {
    pacer_.request_full_frame();
  } else {
    damage_find_matches();
  }
  find_matches_ = std::move(matches);
  current_match_ = current;
  if (!pacer_.full_frame) damage_find_matches();
  quads_dirty_ = true;
}

void Renderer::set_selection(std::uint64_t anchor, std::uint64_t head) {
  if (anchor == selection_anchor_ && head == selection_head_) return;
  selection_anchor_ = anchor;
  selection_head_ = head;
  selection_changed_ = true;
}

void Renderer::damage_layout_change(const text_layout::SharedDocumentLayout& before,
                                    const text_layout::SharedTextLayout& before_text) {
  if (!before || !before_text || !document_layout_ || !current_layout_) {
    pacer_.request_full_frame();
    return;
  }
  const float top = scroll_.offset();
  const float bottom = top + static_cast<float>(surface_height());
  const LayoutChange change{*before, *document_layout_, *before_text, *current_layout_};
  if (!damage_changed_rows(pacer_, change, top, bottom, static_cast<float>(surface_width()))) {
    pacer_.request_full_frame();
  }
}

}  // namespace tessary::rendering
