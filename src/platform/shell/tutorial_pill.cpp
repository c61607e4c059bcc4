/*
 * Works out where the pill sits and how it looks at a given moment, without touching any window.
 * Sizes are scaled from 96 dpi to pixels first, then `pill_frame` turns a phase and elapsed time
 * into position and alpha. `PillAnimation` supplies that phase and time from its stored start, so
 * frames depend on the clock and not on how many ticks ran.
 */
#include "platform/shell/tutorial_pill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/shell/window_shell.h"

namespace tessary::platform {

namespace {

constexpr std::int32_t PADDING_X = 20;
constexpr std::int32_t PADDING_Y = 10;
constexpr std::int32_t BOTTOM_MARGIN = 40;
constexpr std::int32_t SLIDE = 8;

// NaN becomes 0 and out-of-range values stop at the int32 limits, because converting either
// directly would be undefined.
std::int32_t saturate(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

std::uint8_t alpha_of(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

void pill_pressed(PillFlags& flags) {
  if (flags.clickable.load()) flags.clicked.store(true);
}

bool take_pill_click(PillFlags& flags) { return flags.clicked.exchange(false); }

std::int32_t pill_scaled(std::int32_t value, double dpi) {
  // The negated test also catches NaN, which `dpi <= 0` would let through.
  if (!(dpi > 0)) dpi = 96;
  return saturate(static_cast<double>(value) * dpi / 96.0);
}

PillGeometry pill_geometry(const PhysicalRect& owner_outer, std::int32_t text_width, std::int32_t text_height,
                           double dpi) {
  // Sums are kept in 64 bits and narrowed only at the end. At 144 dpi, a 200x20 text in a 1000x800
  // owner at the origin gives paddings 30 and 15, size 260x50, x 370 and y 690.
  const std::int64_t padding_x = pill_scaled(PADDING_X, dpi);
  const std::int64_t padding_y = pill_scaled(PADDING_Y, dpi);
  const std::int64_t width = text_width + 2 * padding_x;
  const std::int64_t height = text_height + 2 * padding_y;
  const std::int64_t bottom = static_cast<std::int64_t>(owner_outer.y) + owner_outer.height;
  // Integer division toward zero, as the offset may be negative.
  const std::int64_t x = owner_outer.x + (owner_outer.width - width) / 2;
  const std::int64_t y = bottom - pill_scaled(BOTTOM_MARGIN, dpi) - height;
  return PillGeometry{saturate(static_cast<double>(x)),      saturate(static_cast<double>(y)),
                      saturate(static_cast<double>(width)),  saturate(static_cast<double>(height)),
                      pill_scaled(SLIDE, dpi),               saturate(static_cast<double>(2 * padding_y))};
}

PillFrame pill_frame(PillPhase phase, double elapsed_ms, const PillGeometry& geometry) {
  switch (phase) {
    case PillPhase::Entering: {
      const double t = std::clamp(elapsed_ms / PILL_ENTER_MS, 0.0, 1.0);
      // Cubic ease-out: at 100 ms t is 0.5 and e is 0.875, so a slide of 8 leaves a drop of 1 and
      // alpha is 77.
      const double e = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
      if (t >= 1.0) return PillFrame{geometry.x, geometry.y, PILL_ALPHA, true};
      return PillFrame{geometry.x, geometry.y + saturate(geometry.slide * (1.0 - e)), alpha_of(e * PILL_ALPHA), false};
    }
    case PillPhase::Leaving: {
      const double t = std::clamp(elapsed_ms / PILL_LEAVE_MS, 0.0, 1.0);
      return PillFrame{geometry.x, geometry.y, alpha_of((1.0 - t * t * t) * PILL_ALPHA), t >= 1.0};
    }
    case PillPhase::Resting: break;
  }
  return PillFrame{geometry.x, geometry.y, PILL_ALPHA, true};
}

PillFrame PillAnimation::step(SteadyInstant now) {
  const double elapsed_ms = std::chrono::duration<double, std::milli>(now - started_).count();
  const PillFrame frame = pill_frame(phase_, elapsed_ms, geometry_);
  // Only the entry changes phase here; a finished fade stays Leaving and keeps reporting finished.
  if (frame.finished && phase_ == PillPhase::Entering) phase_ = PillPhase::Resting;
  return frame;
}

bool PillAnimation::begin_leaving(SteadyInstant now) {
  // Returning before `started_` is touched keeps a repeated call from restarting the fade.
  if (phase_ == PillPhase::Leaving) return false;
  phase_ = PillPhase::Leaving;
  started_ = now;
  return true;
}

}  // namespace tessary::platform
