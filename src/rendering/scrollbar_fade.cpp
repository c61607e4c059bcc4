/*
 * Moves the scrollbar through hidden, show delay, fading in, visible and fading out, and eases a
 * separate hover strength. Each step first lets scrolling or hovering wake the bar, then ages the
 * current state by the time passed in.
 */
#include "rendering/scrollbar_fade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary::rendering {

namespace {

// Per second, in an exponential approach: 0.05 s covers 1 - exp(-0.7), about half of the remaining
// distance.
constexpr float HOVER_RATE = 14.0f;
constexpr float HOVER_SETTLED = 0.001f;

// Starts from the present opacity, so a bar woken at 0.4 while fading out rises from 0.4 without a
// jump.
void start_fade(ScrollbarFade& fade, FadeState state, float to, float duration) {
  fade.state = state;
  fade.from = fade.opacity;
  fade.to = to;
  fade.duration = duration;
  fade.elapsed = 0;
}

// Ages the fade; true once it has run its duration.
bool advance_fade(ScrollbarFade& fade, float dt) {
  // A sine ease-out: half the duration gives sin(π/4), about 71% of the way. The duration must be
  // above zero.
  fade.elapsed += dt;
  const float t = std::min(fade.elapsed / fade.duration, 1.0f);
  fade.opacity = fade.from + (fade.to - fade.from) * std::sin(t * std::numbers::pi_v<float> / 2);
  return t >= 1;
}

}  // namespace

// Visible is left out, so waiting out the linger does not count as motion.
bool ScrollbarFade::animating(float hover_target) const {
  return state == FadeState::ShowDelay || state == FadeState::FadingIn || state == FadeState::FadingOut ||
         std::fabs(hover - hover_target) > HOVER_SETTLED;
}

void wake_scrollbar_fade(ScrollbarFade& fade) {
  switch (fade.state) {
    case FadeState::Hidden:
      fade.state = FadeState::ShowDelay;
      fade.timer = SCROLLBAR_SHOW_DELAY_SECS;
      break;
    case FadeState::ShowDelay:
    case FadeState::FadingIn:
      break;
    case FadeState::Visible:
      fade.timer = 0;
      break;
    case FadeState::FadingOut:
      start_fade(fade, FadeState::FadingIn, 1, SCROLLBAR_FADE_IN_SECS);
      break;
  }
}

bool step_scrollbar_fade(ScrollbarFade& fade, float offset, bool hovered, float dt) {
  if (std::fabs(offset - fade.last_offset) > 0.01f) wake_scrollbar_fade(fade);
  fade.last_offset = offset;
  if (hovered) wake_scrollbar_fade(fade);
  const float hover_target = hovered ? 1.0f : 0.0f;
  fade.hover += (hover_target - fade.hover) * (1 - std::exp(-HOVER_RATE * dt));
  // The approach alone would only creep towards its target, so the last bit is snapped.
  if (std::fabs(fade.hover - hover_target) <= HOVER_SETTLED) fade.hover = hover_target;

  switch (fade.state) {
    case FadeState::Hidden:
      fade.opacity = 0;
      break;
    case FadeState::ShowDelay:
      fade.timer -= dt;
      if (fade.timer <= 0) start_fade(fade, FadeState::FadingIn, 1, SCROLLBAR_FADE_IN_SECS);
      break;
    case FadeState::FadingIn:
      if (advance_fade(fade, dt)) {
        fade.opacity = 1;
        fade.state = FadeState::Visible;
        fade.timer = 0;
      }
      break;
    case FadeState::Visible:
      fade.opacity = 1;
      fade.timer += dt;
      if (fade.timer >= SCROLLBAR_LINGER_SECS && !hovered)
        start_fade(fade, FadeState::FadingOut, 0, SCROLLBAR_FADE_OUT_SECS);
      break;
    case FadeState::FadingOut:
      if (advance_fade(fade, dt)) {
        fade.opacity = 0;
        fade.state = FadeState::Hidden;
      }
      break;
  }
  return fade.animating(hover_target);
}

}  // namespace tessary::rendering
