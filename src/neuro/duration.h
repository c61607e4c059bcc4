#pragma once
// Turning two readings of the monotonic clock into seconds. A later reading
// that lies before the earlier one (a clock that stepped back) counts as no
// time at all, so no rhythm value ever sees a negative interval.

#include <chrono>
#include <cstdint>

#include "core/clock.h"

namespace tessary::neuro {

// Whole seconds plus nanoseconds, each part converted on its own, so that a
// gap of exactly two seconds reads as exactly 2.0.
inline float seconds_between_f32(SteadyInstant from, SteadyInstant to) {
  if (to <= from) return 0.0f;
  const auto span = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  const std::int64_t whole = span / 1'000'000'000;
  const std::int64_t nanos = span % 1'000'000'000;
  return static_cast<float>(whole) + static_cast<float>(nanos) / 1e9f;
}

inline double seconds_between_f64(SteadyInstant from, SteadyInstant to) {
  if (to <= from) return 0.0;
  const auto span = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  const std::int64_t whole = span / 1'000'000'000;
  const std::int64_t nanos = span % 1'000'000'000;
  return static_cast<double>(whole) + static_cast<double>(nanos) / 1e9;
}

}  // namespace tessary::neuro
