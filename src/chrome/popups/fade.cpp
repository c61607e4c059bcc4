/*
 * Computes popup fades from a phase and the time spent in it. The two tick functions pick the
 * frame for the phase and name the phase to follow, while the frame functions ease the opacity and
 * slide. Nothing is kept between calls, so the caller must store the returned phase.
 */
#include "chrome/popups/fade.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessary::chrome::popups {

namespace {

std::uint8_t alpha_of(double level) {
  // The clamp keeps the cast in range, and the cast cuts rather than rounds: a level of 0.5 gives
  // 127.
  const double value = std::clamp(level * 255.0, 0.0, 255.0);
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::int32_t saturating_int(double value) {
  // Tested first because NaN fails both range checks below and would reach a cast that is
  // undefined for it.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(truncated);
}

FadeFrame fade_in_frame(double elapsed_ms, std::int32_t slide) {
  const double t = std::clamp(elapsed_ms / FADE_IN_MS, 0.0, 1.0);
  // NaN passes through the clamp and fails the comparison, so it is tested by itself; it ends the
  // fade instead of keeping it running.
  if (std::isnan(elapsed_ms) || t >= 1.0) return FadeFrame{255, 0, true, false};
  // Fast at first, then slowing: halfway, 1 - 0.5^3 is 0.875, so the alpha is 223 and a slide of
  // 40 has 5 left.
  const double eased = 1.0 - std::pow(1.0 - t, 3.0);
  return FadeFrame{alpha_of(eased), saturating_int(slide * (1.0 - eased)), false, false};
}

FadeFrame fade_out_frame(double elapsed_ms) {
  const double t = std::clamp(elapsed_ms / FADE_OUT_MS, 0.0, 1.0);
  if (std::isnan(elapsed_ms) || t >= 1.0) return FadeFrame{0, 0, true, true};
  // Slow at first, then faster: halfway the alpha is still 223.
  return FadeFrame{alpha_of(1.0 - t * t * t), 0, false, false};
}

OverlayTick overlay_tick(FadePhase phase, double elapsed_ms, std::int32_t slide) {
  switch (phase) {
    case FadePhase::FadingIn: {
      const FadeFrame frame = fade_in_frame(elapsed_ms, slide);
      // The last frame is returned along with Idle, so it must still be applied.
      return OverlayTick{frame.finished ? FadePhase::Idle : FadePhase::FadingIn, true, frame};
    }
    case FadePhase::FadingOut: {
      const FadeFrame frame = fade_out_frame(elapsed_ms);
      return OverlayTick{frame.finished ? FadePhase::Idle : FadePhase::FadingOut, true, frame};
    }
    case FadePhase::Idle:
      break;
  }
  return OverlayTick{FadePhase::Idle, false, FadeFrame{}};
}

RevealTick reveal_tick(RevealPhase phase, double elapsed_ms, std::int32_t slide) {
  switch (phase) {
    case RevealPhase::WaitReady:
      // This tick only changes the phase and carries no fade frame; the first one comes with a
      // later tick.
      if (elapsed_ms >= READY_WAIT_MS) return RevealTick{RevealPhase::FadingIn, false, true, false, FadeFrame{}};
      return RevealTick{RevealPhase::WaitReady, false, false, false, FadeFrame{}};
    case RevealPhase::FadingIn: {
      const FadeFrame frame = fade_in_frame(elapsed_ms, slide);
      return RevealTick{frame.finished ? RevealPhase::Idle : RevealPhase::FadingIn, true, false, frame.finished,
                        frame};
    }
    case RevealPhase::FadingOut: {
      const FadeFrame frame = fade_out_frame(elapsed_ms);
      return RevealTick{frame.finished ? RevealPhase::Idle : RevealPhase::FadingOut, true, false, frame.finished,
                        frame};
    }
    case RevealPhase::Idle:
      break;
  }
  // Idle sets the same flag as a finished fade, so a late tick still reports the end.
  return RevealTick{RevealPhase::Idle, false, false, true, FadeFrame{}};
}

}  // namespace tessary::chrome::popups
