/*
 * Steps the sidebar's fade from the time passed in; it touches no window itself. A reveal goes
 * from WaitReady through FadingIn to Idle, a close from FadingOut to Idle with hidden_ set. Each
 * new timed phase resets start_, and the caller applies what tick returns for as long as
 * keep_timer is true.
 */
#include "chrome/sidebar_panel/fade.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessary::chrome::sidebar_panel {

namespace {

// Opacity as the window's alpha byte would hold it: scaled, clamped and
// truncated, so the last steps match the fade's own table.
double alpha_of(double fraction) {
  // Half opacity gives 127.5, truncated to 127, so the result is 127 / 255, about 0.498.
  const double alpha = std::clamp(fraction * 255.0, 0.0, 255.0);
  return std::trunc(alpha) / 255.0;
}

}  // namespace

// Two mirrored cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
double fade_in_ease(double t) {
  if (t < 0.5) return 4.0 * t * t * t;
  const double u = 2.0 * t - 2.0;
  return u * u * u / 2.0 + 1.0;
}

double SidebarFade::elapsed_ms(SteadyInstant now) const {
  // A time before start_ counts as 0, so no phase runs backwards.
  return std::max(0.0, std::chrono::duration<double, std::milli>(now - start_).count());
}

void SidebarFade::start_reveal(SteadyInstant now) {
  phase_ = RevealPhase::WaitReady;
  start_ = now;
  hidden_ = false;
}

bool SidebarFade::ready(SteadyInstant now) {
  // A paint reported after the wait has run out must not restart the fade-in.
  if (phase_ != RevealPhase::WaitReady) return false;
  phase_ = RevealPhase::FadingIn;
  start_ = now;
  return true;
}

bool SidebarFade::cancel_fade_out() {
  if (phase_ != RevealPhase::FadingOut) return false;
  phase_ = RevealPhase::Idle;
  return true;
}

bool SidebarFade::start_fade_out(SteadyInstant now) {
  if (phase_ == RevealPhase::FadingOut || hidden_) return false;
  phase_ = RevealPhase::FadingOut;
  start_ = now;
  return true;
}

FadeStep SidebarFade::tick(SteadyInstant now) {
  const double elapsed = elapsed_ms(now);
  switch (phase_) {
    case RevealPhase::WaitReady:
      // The page took too long, so the fade starts without it. This step sets no opacity; the next
      // tick does.
      if (elapsed >= READY_WAIT_MS) {
        phase_ = RevealPhase::FadingIn;
        start_ = now;
      }
      return FadeStep{};
    case RevealPhase::FadingIn: {
      const double t = std::clamp(elapsed / FADE_IN_MS, 0.0, 1.0);
      if (t >= 1.0) {
        phase_ = RevealPhase::Idle;
        return FadeStep{1.0, false, false};
      }
      return FadeStep{alpha_of(fade_in_ease(t)), true, false};
    }
    case RevealPhase::FadingOut: {
      const double t = std::clamp(elapsed / FADE_OUT_MS, 0.0, 1.0);
      if (t >= 1.0) {
        phase_ = RevealPhase::Idle;
        hidden_ = true;
        return FadeStep{0.0, false, true};
      }
      // Falls slowly at first and fastest at the end: half way through, the value is still 0.875
      // before rounding.
      return FadeStep{alpha_of(1.0 - t * t * t), true, false};
    }
    case RevealPhase::Idle:
      break;
  }
  return FadeStep{std::nullopt, false, false};
}

}  // namespace tessary::chrome::sidebar_panel
