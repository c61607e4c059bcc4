/*
 * Advances short motions held in plain records, one time step at a time. Starting a motion
 * overwrites or fills its record, and stepping ages it, reports what the caller needs and returns
 * it to rest at its end.
 */
#include "rendering/motion_records.h"

#include <algorithm>
#include <cmath>

namespace tessary::rendering {

void start_doc_transition(DocTransition& transition, float fade_out, float fade_in) {
  transition = {TransitionPhase::FadingOut, 0, fade_out, fade_in};
}

bool step_doc_transition(DocTransition& transition, bool jump_started, float dt) {
  // A jump replaces a fade already running, whatever its phase.
  if (jump_started) {
    start_doc_transition(transition, JUMP_FADE_OUT_SECS, JUMP_FADE_IN_SECS);
    transition.elapsed = dt;
    // A stall as long as the whole fade-out: the swap point has passed.
    if (dt >= transition.fade_out) {
      transition.phase = TransitionPhase::FadingIn;
      transition.elapsed = 0;
      return true;
    }
    return false;
  }
  switch (transition.phase) {
    case TransitionPhase::Idle:
      return false;
    case TransitionPhase::FadingOut:
      transition.elapsed += dt;
      if (transition.elapsed < transition.fade_out) return false;
      transition.phase = TransitionPhase::FadingIn;
      // Time beyond the fade-out is dropped: 0.24 s plus a step of 0.02 s passes 0.25 s, and the
      // fade-in still starts at 0.
      transition.elapsed = 0;
      return true;
    case TransitionPhase::FadingIn:
      transition.elapsed += dt;
      if (transition.elapsed >= transition.fade_in) {
        transition.phase = TransitionPhase::Idle;
        transition.elapsed = 0;
      }
      return false;
  }
  return false;
}

std::optional<ContentSlide> take_sidebar_slide(SidebarSlide& pending, float new_column_left_x) {
  if (pending.active == 0) return std::nullopt;
  // Cleared before the checks, so a slide too small to show is used up as well.
  pending.active = 0;
  const float from = pending.from_x - new_column_left_x;
  // Under half a pixel the slide would not show.
  if (!(std::fabs(from) >= 0.5f) || !(pending.duration > 0)) return std::nullopt;
  return ContentSlide{fx::ease_out_cubic, from, 0, pending.duration, 0};
}

float step_content_slide(std::optional<ContentSlide>& slide, float dt) {
  if (!slide) return 0;
  slide->elapsed += dt;
  // Also catches a zero duration, keeping the division below away from it.
  if (!(slide->elapsed < slide->duration)) {
    slide.reset();
    return 0;
  }
  const float t = std::min(slide->elapsed / slide->duration, 1.0f);
  // Where the easing gives 0.875, a slide from 120 to 0 stands at 15.
  return slide->from + (slide->to - slide->from) * slide->easing(t);
}

void step_selection_flash(SelectionFlash& flash, float dt) {
  if (!flash.active) return;
  flash.elapsed += dt;
  if (flash.elapsed >= SELECTION_FLASH_SECS) {
    flash.active = false;
    flash.elapsed = 0;
  }
}

}  // namespace tessary::rendering
