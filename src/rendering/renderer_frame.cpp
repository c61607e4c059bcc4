// The frame tick: once per pass of the render loop, after commands and
// layout, everything that moves with time advances, and the pacer learns
// what the next frame must redraw and how many frames a second the motion
// needs. Nothing moving means no damage and rate 0: an idle editor draws
// nothing at all.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "fx/animation/animation_set.h"
#include "rendering/renderer.h"
#include "techniques/intensities.h"
#include "text_layout/query.h"

namespace tessary::rendering {

namespace {

// Effect intensities closer than this to what was drawn are not worth a frame.
constexpr float INTENSITY_EPSILON = 0.002f;
// The particles, the caret and the scrollbar never step further than this at
// once, so a stalled frame does not fling them.
constexpr float MAX_STEP_SECS = 0.1f;

// The 14 values a frame draws with. The vignette's colour counts as much as
// the vignette shows it: when the fading vignette drops its colour at a
// strength far below a visible step, that is no reason to draw a frame.
std::array<float, 14> drawn_values(const techniques::TechniqueIntensities& in) {
  const float shown = std::min(std::fabs(in.vignette), 1.0f);
  return {in.vignette_color[0] * shown, in.vignette_color[1] * shown, in.vignette_color[2] * shown,
          in.vignette_color[3] * shown, in.warmth,  in.grain,  in.afterglow_color[0], in.afterglow_color[1],
          in.afterglow_color[2], in.afterglow,      in.cursor_glow, in.cursor_pulse,  in.bloom, in.vignette};
}

bool intensities_moved(const techniques::TechniqueIntensities& now, const techniques::TechniqueIntensities& drawn) {
  const auto a = drawn_values(now);
  const auto b = drawn_values(drawn);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(std::fabs(a[i] - b[i]) <= INTENSITY_EPSILON)) return true;
  }
  return false;
}

bool scroll_moving(const fx::ScrollController& scroll) {
  return scroll.target_active() || scroll.phase() != fx::ScrollPhase::Idle;
}

// The find outlines are drawn with the selection's moving gradient. A frame
// that redraws anything redraws the outlines in view too: otherwise they
// would keep an older phase than the rest of the frame, with a seam where
// the damage cuts one. With nothing else to draw they are left as they are.
void damage_find_outlines(FramePacer& pacer, const text_layout::TextLayout& layout,
                          std::span<const ByteRange> matches, float top, float bottom) {
  if (pacer.full_frame || pacer.damage.empty() || layout.lines.empty()) return;
  // Only the matches on the lines in view are laid out into rectangles.
  const std::uint64_t first = layout.lines[text_layout::line_index_at_y(layout, top)].start;
  const std::uint64_t last = layout.lines[text_layout::line_index_at_y(layout, bottom)].end;
  for (const auto& [start, end] : matches) {
    if (end < first || start > last) continue;
    for (const text_layout::SelectionRect& rect : text_layout::selection_rects(layout, start, end)) {
      if (rect.y + rect.height < top || rect.y > bottom) continue;
      pacer.add_damage_rect({layout.column_left_x + rect.x, rect.y, rect.width, rect.height});
    }
  }
}

}  // namespace

void Renderer::set_inactive(bool inactive) {
  if (inactive_ && !inactive) restart_caret_blink(caret_, clock_->steady_now());
  inactive_ = inactive;
}

void Renderer::tick(std::uint64_t anchor, std::uint64_t head, std::uint8_t affinity) {
  // What the tick asks for is paced by the rate it sets, unlike what the
  // commands and uploads before it asked for.
  FramePacer::MotionScope motion = pacer_.motion_scope();
  pacer_.rate = 0;
  const bool animating = fx::animation::has_running_animations(animations_);
  if (scroll_moving(scroll_) || (animating && animations_need_full_frames_) || break_transition_.active != 0) {
    pacer_.request_full_frame();
  }

  // Where the caret goes.
  if (current_layout_) update_caret_target(head, affinity, drag_selecting_);

  // The time step: the full one for what runs on a schedule, a capped one
  // for what moves by physics.
  const SteadyInstant now = clock_->steady_now();
  const float dt = std::max(std::chrono::duration<float>(now - last_tick_).count(), 0.0f);
  last_tick_ = now;
  const float step = std::min(dt, MAX_STEP_SECS);

  const float offset_before = scroll_.offset();
  fx::tick_scroll_physics(scroll_, dt);
  if (scroll_.offset() != offset_before) write_view_uniform();

  if (step_doc_transition(doc_transition_, scroll_.take_jump_started(), dt)) swap_due_ = true;

  if (step > 0) {
    fx::advance_emitters(particles_, emitters_, step);
    fx::advance_particles(particles_, step);
  }

  techniques::update_techniques(intensities_, neuro_stats_, pending_milestones_, dt, technique_mask_);
  pending_milestones_.clear();

  step_caret_trails(caret_, dt);
  step_selection_flash(selection_flash_, dt);

  if (content_slide_) {
    content_offset_x_ = step_content_slide(content_slide_, dt);
    write_view_uniform();
  }

  advance_scrollbar_fade(step);
  step_caret_motion(caret_, step, drag_selecting_);
  step_caret_blink(caret_, now, step, inactive_);

  if (intensities_moved(intensities_, drawn_intensities_)) {
    pacer_.request_full_frame();
    pacer_.raise_rate(5);
    drawn_intensities_ = intensities_;
  }

  advance_glyph_animations(dt);
  advance_break_transition(dt);
  check_composed_band();

  // What moved is drawn again where it was and where it is.
  damage_caret(caret_, pacer_, intensities_.cursor_pulse);
  const bool trail = damage_caret_trail(caret_, pacer_);
  damage_particles();
  damage_selection_change(anchor, head);

  // How often frames are needed while it moves.
  pacer_.raise_rate(caret_rate(caret_, now, inactive_));
  const bool still_animating = fx::animation::has_running_animations(animations_);
  if (scroll_moving(scroll_) || still_animating || particles_.live_count() > 0 || trail || caret_.jump_trail.active ||
      std::any_of(emitters_.begin(), emitters_.end(), [](const fx::ParticleEmitter& e) { return e.active; })) {
    pacer_.raise_rate(60);
  }
  if (!doc_transition_.idle() || content_slide_) {
    pacer_.raise_rate(60);
    pacer_.request_full_frame();
  }
  if (selection_flash_.active) {
    pacer_.raise_rate(60);
    if (anchor != head) damage_selection(anchor, head);
  }

  if (current_layout_ && !find_matches_.empty()) {
    const float top = scroll_.offset();
    damage_find_outlines(pacer_, *current_layout_, find_matches_, top, top + static_cast<float>(surface_height()));
  }

  record_caret_visual(caret_);
  ticked_ = true;
}

}  // namespace tessary::rendering
