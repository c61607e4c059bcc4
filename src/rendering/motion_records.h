#pragma once
// The short-lived motions that commands start and the frame tick advances:
// the cross-fade of a replaced document or a long scroll jump, the slide of
// the column when the sidebar opens or closes, and the flash of a selection.
// Each step here works on its own record with the tick's full time step.

#include <cstdint>
#include <optional>

#include "fx/tween/easing.h"

namespace tessary::rendering {

enum class TransitionPhase : std::uint8_t { FadingOut = 0, FadingIn = 1, Idle = 2 };

// A document replacement fades out over 0.25 s and in over 0.3 s; a long
// scroll jump over 0.35 s and 0.4 s, in step with its scroll.
inline constexpr float SWAP_FADE_OUT_SECS = 0.25f;
inline constexpr float SWAP_FADE_IN_SECS = 0.3f;
inline constexpr float JUMP_FADE_OUT_SECS = 0.35f;
inline constexpr float JUMP_FADE_IN_SECS = 0.4f;

struct DocTransition {
  TransitionPhase phase = TransitionPhase::Idle;
  float elapsed = 0;
  float fade_out = 0;
  float fade_in = 0;

  bool idle() const { return phase == TransitionPhase::Idle; }
};

// A document replacement's cross-fade, from its start.
void start_doc_transition(DocTransition& transition, float fade_out, float fade_in);

// One tick: a scroll jump that began since the last tick starts the jump's
// cross-fade, already `dt` into it; otherwise a running fade ages by `dt`.
// Answers true at the swap point (the fade-out has ended: the document may
// be replaced now).
bool step_doc_transition(DocTransition& transition, bool jump_started, float dt);

// Taken by the next text upload, which turns it into the column's slide.
struct SidebarSlide {
  std::uint32_t active = 0;
  float from_x = 0;  // px
  float duration = 0;
};

inline constexpr float SLIDE_OPEN_SECS = 0.28f;
inline constexpr float SLIDE_CLOSE_SECS = 0.2f;

// The column's horizontal offset easing back to 0.
struct ContentSlide {
  fx::Easing easing = fx::ease_out_cubic;
  float from = 0;
  float to = 0;
  float duration = 0;
  float elapsed = 0;
};

// The pending sidebar slide as the column's slide, taken by the upload that
// lays the text out at its new place: from where the column was drawn
// (`from_x`) relative to its new left x, back to 0. Nothing when none is
// pending or the column did not move.
std::optional<ContentSlide> take_sidebar_slide(SidebarSlide& pending, float new_column_left_x);

// Ages the slide by `dt` and answers the column's offset now; the slide is
// gone once it has run its duration (the offset is 0 then).
float step_content_slide(std::optional<ContentSlide>& slide, float dt);

inline constexpr float SELECTION_FLASH_SECS = 0.25f;

struct SelectionFlash {
  bool active = false;
  float elapsed = 0;
};

// Ages the flash by `dt`; it ends (elapsed back to 0) at 0.25 s.
void step_selection_flash(SelectionFlash& flash, float dt);

}  // namespace tessary::rendering
