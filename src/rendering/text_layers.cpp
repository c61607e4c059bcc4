// From a new layout to the layers that draw it: the band around the view,
// the glyph layer (or the animations that compose it), the decoration and
// underline layers, and the damage the change needs.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "fx/animation/glyph_instance.h"
#include "fx/tween/easing.h"
#include "rendering/damage.h"
#include "rendering/decoration_layers.h"
#include "rendering/renderer.h"
#include "theme/theme.h"

namespace tessary::rendering {

namespace {

// Used as the lower end of a composed band that has no limit downwards.
constexpr float LARGEST_FLOAT = std::numeric_limits<float>::max();

// The view offset that keeps the caret's line at least `margin` inside a
// viewport of `viewport` px at `offset`; `offset` when the caret is inside
// or the viewport is too short for two margins.
float caret_target(const text_layout::DocumentLayout& layout, std::uint64_t caret, float offset, float viewport,
                   float margin) {
  if (layout.paragraphs.empty() || viewport < 2 * margin) return offset;
  // Finds the first paragraph that starts after the caret; the one before it holds the caret. With
  // starts 0, 10 and 25, a caret at 10 or 12 gives index 1.
  const auto after = std::upper_bound(layout.starts.begin(), layout.starts.end(), caret);
  const std::size_t index = after == layout.starts.begin() ? 0 : static_cast<std::size_t>(after - layout.starts.begin()) - 1;
  const text_layout::ParagraphLayout& paragraph = *layout.paragraphs[index];
  if (paragraph.lines.empty()) return offset;
  // The min keeps the unsigned subtraction from wrapping when the caret lies before the
  // paragraph's start.
  const std::uint64_t relative = caret - std::min(caret, layout.starts[index]);
  // A line's end is exclusive, so a caret exactly on a line's end counts as being on the next
  // line. Past the last end, the last line is taken.
  auto line = std::find_if(paragraph.lines.begin(), paragraph.lines.end(),
                           [&](const text_layout::LayoutLine& each) { return each.end > relative; });
  if (line == paragraph.lines.end()) line = std::prev(paragraph.lines.end());
  const float y = layout.tops[index] + line->top;
  float target = offset;
  if (y < offset + margin) {
    target = y - margin;
  } else if (y + line->height > offset + viewport - margin) {
    target = y + line->height - viewport + margin;
  }
  // Clamped at the top alone; the lower end is governed by the scroll extent, which
  // upload_text_instances updates.
  return std::max(target, 0.0f);
}

}  // namespace

// Shows a document layout that was made elsewhere. The view is settled first, then the band around
// it is laid out and uploaded. A null layout changes nothing.
void Renderer::relayout_on_render_thread(text_layout::SharedDocumentLayout layout, const editor::EditHint& hint,
                                         std::uint64_t caret_offset) {
  if (!layout) return;
  const float viewport = static_cast<float>(surface_height());
  const float offset = scroll_.offset();
  const float target = caret_target(*layout, caret_offset, offset, viewport, 60.0f * layout->scale);
  // A caret more than a viewport away is not scrolled to: the view is put
  // there at once, so the band is built where the caret is.
  if (std::fabs(target - offset) > viewport) scroll_.scroll_to(target);

  // The offset is read again because the jump above may have moved it.
  RenderLayout band = layout_band_for_render(*text_, *layout, {scroll_.offset(), viewport});
  after_atlas_growth(band.growths);
  // The render thread's engine takes the layout over, so that a later
  // layout of its own starts from this text and not from the one it last
  // laid out itself.
  text_->engine.adopt(layout);
  // The layout is given away last, after the band and the engine have used it.
  document_layout_ = std::move(layout);
  upload_text_instances(std::move(band), hint);
  // Compared with the offset from before the jump. The similar test in upload_text_instances
  // starts from the offset after it and would miss the jump.
  if (scroll_.offset() != offset) pacer_.request_full_frame();
  reset_tick_clock();
}

// Lays the text out with this thread's own engine, so the document layout is fetched from the
// engine instead of being handed to it. The view is not moved towards the caret here.
void Renderer::rebuild_layout_and_instances(const Rope& text, editor::LineStyleSource& styles,
                                            const editor::EditHint& hint) {
  metrics_ = text_layout::text_metrics_for_size(sidebar_inset_);
  const float offset = scroll_.offset();
  RenderLayout band = layout_for_render(*text_, text, styles, static_cast<float>(surface_width()), scale_factor_,
                                        metrics_, hint, {offset, static_cast<float>(surface_height())});
  after_atlas_growth(band.growths);
  document_layout_ = text_->engine.current();
  upload_text_instances(std::move(band), hint);
  if (scroll_.offset() != offset) pacer_.request_full_frame();
  reset_tick_clock();
}

// Fills the glyph layer once when nothing moves. While animations run it leaves the buffers alone
// and sets the flag, and rebuild_animated_text composes the layer instead. It therefore has to be
// called after the animations are planned.
void Renderer::write_static_glyph_layer(std::span<const text_layout::GlyphQuad> text_quads, float column_x) {
  if (fx::animation::has_running_animations(animations_)) {
    // The frame code composes the glyph layer while anything moves.
    text_animating_ = true;
    return;
  }
  // Glyphs and markers pass through the same scratch lists and end up in one layer.
  push_glyph_quad(text_quads, column_x, scratch_vertices_, scratch_indices_);
  push_solid_quad(marker_quads_, break_transition_.active != 0, break_transition_.key, column_x, scratch_vertices_,
                  scratch_indices_);
  ensure_glyph_buffers(layers_[static_cast<std::size_t>(Layer::Glyph)], *context_.device, scratch_vertices_,
                       scratch_indices_);
  // The static layer holds the whole laid-out band, so its composed range is left open from 0
  // downwards.
  composed_band_ = {0, LARGEST_FLOAT};
  text_animating_ = false;
}

// Brings all text layers in line with a new band. The order matters: the extent settles the view
// before animations are planned for it, planning comes before the glyph layer is written, and the
// decorations make the layout current before the range layers read it.
void Renderer::upload_text_instances(RenderLayout band, const editor::EditHint& hint) {
  const float offset_before = scroll_.offset();
  // Kept for the damage computation below, because build_decoration_layers replaces the current
  // layout.
  const text_layout::SharedTextLayout layout_before = current_layout_;
  const float column_x = band.layout.column_left_x;

  content_height_ = band.layout.content_height;
  update_scroll_extent();
  marker_quads_ = std::move(band.marker_quads);

  // The exchange empties the pending record in any case, so a record with flag 2 is dropped and
  // not looked at again on the next upload.
  if (const std::optional<BreakRecord> record = std::exchange(pending_break_, std::nullopt);
      record && record->flag != 2) {
    const std::shared_ptr<const theme::Theme> theme = theme::current_theme();
    fx::animation::begin_fade_out(break_transition_, record->offset, marker_quads_, record->flag == 1,
                                  theme->decoration, theme->flow_afterglow, scale_factor_);
  }
  if (break_transition_.active != 0 && fx::animation::cancel_moved_break_transition(break_transition_, marker_quads_)) {
    pacer_.request_full_frame();
  }

  // Read after update_scroll_extent, which may have pulled the view back.
  const float scroll = scroll_.offset();
  fx::animation::plan_layout_animations(
      animations_,
      fx::animation::capture_glyph_instances(band.layout.glyphs, text_->atlas, band.layout.content_height), hint,
      scroll, scroll + static_cast<float>(surface_height()));

  if (sidebar_slide_.active != 0) {
    // The column is laid out at its new place; it is drawn sliding there.
    content_slide_ = take_sidebar_slide(sidebar_slide_, column_x);
    // The offset starts at the slide's origin, or at 0 when no slide is needed, and the uniform is
    // written at once so that the next frame already uses it.
    content_offset_x_ = content_slide_ ? content_slide_->from : 0.0f;
    write_view_uniform();
  }

  // Typing and deleting a range animate only what moves; any other change
  // shows its animations with full frames until they have all ended.
  if (hint.kind != editor::EditHintKind::Deleted && hint.kind != editor::EditHintKind::Inserted &&
      fx::animation::has_running_animations(animations_)) {
    animations_need_full_frames_ = true;
  }
  write_static_glyph_layer(band.text_quads, column_x);

  // The atlas texture may have been replaced.
  rebuild_text_group();

  // The layout is moved out of the band here; whatever needs the band's glyphs or column has to
  // run before this line.
  auto layout = std::make_shared<const text_layout::TextLayout>(std::move(band.layout));
  if (selection_changed_ && selection_anchor_ != selection_head_) {
    // The anchor may lie after the head, so the two are put in order first.
    push_selection_rects(pacer_, *layout, std::min(selection_anchor_, selection_head_),
                         std::max(selection_anchor_, selection_head_), 20.0f * scale_factor_);
  }
  build_decoration_layers(std::move(layout));
  selection_changed_ = false;
  quads_dirty_ = true;

  // The ranges have to be moved to the new text's offsets before their underlines are built
  // against the new layout.
  remap_spelling_ranges(hint);
  build_range_layers();
  update_scroll_extent();

  if (hint.kind == editor::EditHintKind::Deleted || hint.kind == editor::EditHintKind::Inserted) {
    // Typing and deleting redraw what differs between the layout last shown and the new one; other
    // edits redraw the full frame.
    damage_layout_change(shown_document_layout_, layout_before);
  } else {
    pacer_.request_full_frame();
  }
  // The extent may have pulled the view back (the last line deleted at the
  // bottom): everything on screen moved.
  if (scroll_.offset() != offset_before) pacer_.request_full_frame();
  // Updated after the damage has been computed, since that compares against the previous value.
  shown_document_layout_ = document_layout_;
  instances_stale_ = false;
}

// Carries the spelling ranges over an edit in two steps: the removed span goes through
// remap_ranges_after_edit, then the loop at the end makes room for the inserted text. Hints of
// other kinds leave the ranges as they are.
void Renderer::remap_spelling_ranges(const editor::EditHint& hint) {
  std::uint64_t position = 0;
  std::uint64_t inserted = 0;
  switch (hint.kind) {
    case editor::EditHintKind::Deleted: {
      namespace w = editor::deleted_word;
      text_offsets::remap_ranges_after_edit(spelling_ranges_, hint.words[w::start], hint.words[w::end]);
      return;
    }
    case editor::EditHintKind::Inserted: {
      namespace w = editor::inserted_word;
      position = hint.words[w::start];
      text_offsets::remap_ranges_after_edit(spelling_ranges_, position, position + hint.words[w::removed]);
      inserted = hint.words[w::inserted];
      break;
    }
    case editor::EditHintKind::Replaced: {
      namespace w = editor::replaced_word;
      position = hint.words[w::start];
      text_offsets::remap_ranges_after_edit(spelling_ranges_, position, position + hint.words[w::old_len]);
      inserted = hint.words[w::new_len];
      break;
    }
    default:
      return;
  }
  if (inserted == 0) return;
  // With 5 bytes inserted at 10, the range 12..15 becomes 17..22 less 2, that is 17..20; 8..12
  // spans the position and grows to 8..17; 5..10 ends there and stays.
  for (auto& [start, end] : spelling_ranges_) {
    if (start >= position) {
      start += inserted;
      end += inserted;
    } else if (end > position) {
      end += inserted;
    }
  }
}

void Renderer::build_decoration_layers(text_layout::SharedTextLayout layout) {
  for (Layer which : {Layer::Highlight, Layer::Strikethrough, Layer::BlockDecoration, Layer::BulletMarker,
                      Layer::CodeFill}) {
    // Lists without rectangles are skipped below, so without this reset their layers would keep
    // the quads of the previous band.
    layers_[static_cast<std::size_t>(which)].index_count = 0;
  }
  gpu::Device& device = *context_.device;
  const float column_x = layout->column_left_x;
  build_block_decorations(*layout, {}, column_x, 8.0f * scale_factor_, device,
                          layers_[static_cast<std::size_t>(Layer::CodeFill)],
                          {scratch_vertices_, scratch_indices_, scratch_rects_});
  const std::pair<const std::vector<text_layout::LayoutRect>*, Layer> lists[] = {
      {&layout->highlight_rects, Layer::Highlight},
      {&layout->strikethrough_rects, Layer::Strikethrough},
      {&layout->decorations, Layer::BlockDecoration},
      {&layout->bullets, Layer::BulletMarker}};
  for (const auto& [rects, which] : lists) {
    if (rects->empty()) continue;
    push_rect_quads(*rects, column_x, which == Layer::BulletMarker, scratch_vertices_, scratch_indices_);
    ensure_glyph_buffers(layers_[static_cast<std::size_t>(which)], device, scratch_vertices_, scratch_indices_);
  }
  // The lists above point into the layout, so it is handed over after they have been used.
  current_layout_ = std::move(layout);
  ++layout_generation_;
}

void Renderer::build_range_layers() {
  QuadLayer& layer = layers_[static_cast<std::size_t>(Layer::SpellUnderline)];
  // Reset before the early returns, so that having no ranges or no layout leaves no old underlines
  // behind.
  layer.index_count = 0;
  if (spelling_ranges_.empty() || !current_layout_) return;
  const std::array<float, 4> color = theme::current_theme()->spell_underline;
  scratch_rects_.clear();
  build_range_decorations({}, *current_layout_, {}, spelling_ranges_, 3.0f * scale_factor_, color, scratch_rects_);
  if (scratch_rects_.empty()) return;
  push_rect_quads(scratch_rects_, current_layout_->column_left_x, false, scratch_vertices_, scratch_indices_);
  ensure_glyph_buffers(layer, *context_.device, scratch_vertices_, scratch_indices_);
}

void Renderer::rebuild_animated_text(float top, float bottom) {
  // Three view heights are composed beyond each edge, leaving room to scroll before the band is
  // exceeded. A view of 1000..1800 gives an extent of 2400 and the band 0..4200, its top clamped
  // from -1400.
  const float extent = 3 * (bottom - top);
  const ComposedBand band{std::max(top - extent, 0.0f), bottom + extent};
  const float column_x = current_layout_ ? current_layout_->column_left_x : 0.0f;
  const fx::animation::ComposedQuads composed = fx::animation::compose_animated_quads(animations_, band.top, band.bottom);
  push_glyph_quad(composed.quads, column_x, scratch_vertices_, scratch_indices_);
  push_solid_quad(marker_quads_, break_transition_.active != 0, break_transition_.key, column_x, scratch_vertices_,
                  scratch_indices_);
  ensure_glyph_buffers(layers_[static_cast<std::size_t>(Layer::Glyph)], *context_.device, scratch_vertices_,
                       scratch_indices_);
  composed_band_ = band;
  if (!spelling_ranges_.empty()) build_range_layers();
  quads_dirty_ = true;
}

// Colours are baked in when the quads are built, so the instances are marked stale until the next
// upload_text_instances. The bloom threshold lives in a uniform and is written directly, if the
// post pipelines exist.
void Renderer::refresh_theme() {
  fx::animation::clear_animations(animations_);
  instances_stale_ = true;
  pacer_.request_full_frame();
  quads_dirty_ = true;
  if (pipelines_.post) {
    const BloomParams params{theme::current_theme()->bloom_threshold, {}};
    context_.device->write_buffer(*pipelines_.post->bloom_params, 0, std::as_bytes(std::span(&params, 1)));
  }
}

void Renderer::set_neuro_stats(const neuro::NeuroStats& stats) {
  neuro_stats_ = stats;
  animations_.momentum = std::clamp(stats.momentum, 0.0f, 1.0f);
}

void Renderer::set_technique_mask(const neuro::TechniqueMask& mask, std::span<const neuro::Milestone> milestones) {
  // Compared before the assignment below, so that an unchanged mask costs no redraw.
  if (!(mask == technique_mask_)) pacer_.request_full_frame();
  technique_mask_ = mask;
  // Appended, not replaced: milestones from several calls add up until they are taken.
  pending_milestones_.insert(pending_milestones_.end(), milestones.begin(), milestones.end());
}

}  // namespace tessary::rendering
