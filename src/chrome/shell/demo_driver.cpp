/*
 * The driver is a small state machine that does nothing by itself: the caller passes in the time
 * and acts on the tick it gets back. A glide takes precedence over the queue, so steps are held
 * until the pointer arrives. Both a released step and an arrival reset step_started, from which
 * the next step's delay is measured.
 */
#include "chrome/shell/demo_driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tessary::chrome::shell {

namespace {

using Seconds = std::chrono::duration<double>;

constexpr double GLIDE_PX_PER_SECOND = 250.0;
constexpr double GLIDE_MIN_SECONDS = 0.15;
constexpr double GLIDE_MAX_SECONDS = 0.7;

SteadyInstant::duration scaled(DemoDuration delay, double speed) {
  // Normal speed skips the floating-point round trip. At speed 2 a delay of 600 ms becomes 300 ms;
  // make_demo_driver guarantees a positive divisor.
  if (speed == 1.0) return std::chrono::duration_cast<SteadyInstant::duration>(delay);
  return std::chrono::duration_cast<SteadyInstant::duration>(Seconds(Seconds(delay).count() / speed));
}

// The queue must not be empty.
SteadyInstant first_step_due(const DemoDriver& driver) {
  return driver.step_started + scaled(demo_step_delay(driver.queue.front()), driver.speed);
}

// Slow out of the start, fast through the middle, slow into the end.
float ease_in_out_cubic(float t) {
  // The halves meet at 0.5: t = 0.25 gives 0.0625, and t = 0.75 gives 0.9375.
  if (t < 0.5f) return 4.0f * t * t * t;
  const float u = 2.0f - 2.0f * t;
  return 1.0f - u * u * u / 2.0f;
}

}  // namespace

DemoDriver make_demo_driver(DemoScript script, SteadyInstant now, double speed) {
  DemoDriver driver;
  driver.queue = std::move(script);
  driver.step_started = now;
  driver.speed = speed > 0 && std::isfinite(speed) ? speed : 1.0;
  return driver;
}

DemoTick demo_tick_at(DemoDriver& driver, SteadyInstant now) {
  if (driver.glide) {
    PointerGlide& glide = *driver.glide;
    if (!glide.started) {
      glide.started = true;
      // Timed from the first tick, so a delay before it does not shorten the glide.
      glide.started_at = now;
      return demo_tick::PointerAt{glide.from};
    }
    const auto elapsed = now - glide.started_at;
    const auto duration = scaled(glide.duration, driver.speed);
    // Also covers a duration scaled down to zero, which would break the division below.
    if (elapsed >= duration) {
      // Copied out first, since the reset destroys what glide refers to.
      const DemoPoint to = glide.to;
      driver.glide.reset();
      driver.step_started = now;
      return demo_tick::PointerArrived{to};
    }
    const float t = static_cast<float>(Seconds(elapsed).count() / Seconds(duration).count());
    const float e = ease_in_out_cubic(t);
    return demo_tick::PointerAt{{glide.from[0] + (glide.to[0] - glide.from[0]) * e,
                                 glide.from[1] + (glide.to[1] - glide.from[1]) * e}};
  }
  if (driver.queue.empty()) return demo_tick::Done{};
  const SteadyInstant due = first_step_due(driver);
  if (now < due) return demo_tick::Waiting{};
  if (driver.lateness) driver.lateness->push_back(now - due);
  demo_tick::Step step{std::move(driver.queue.front()), due};
  driver.queue.pop_front();
  // Counting from now rather than from due avoids a burst after a stall: a step due at 1.00 s but
  // released at 1.03 s puts one with a 0.05 s delay at 1.08 s.
  driver.step_started = now;
  return step;
}

std::optional<SteadyInstant> demo_next_deadline(const DemoDriver& driver, SteadyInstant now) {
  // A glide wants a frame every turn, so its deadline is immediate.
  if (driver.glide) return now;
  if (driver.queue.empty()) return std::nullopt;
  return first_step_due(driver);
}

void demo_pointer_move_duration(DemoDriver& driver, SteadyInstant now, DemoPoint from, DemoPoint to) {
  const double distance = std::hypot(static_cast<double>(to[0] - from[0]), static_cast<double>(to[1] - from[1]));
  // 100 px takes 0.4 s; below 37.5 px the minimum holds, above 175 px the maximum.
  const double seconds = std::clamp(distance / GLIDE_PX_PER_SECOND, GLIDE_MIN_SECONDS, GLIDE_MAX_SECONDS);
  driver.glide = PointerGlide{std::chrono::duration_cast<DemoDuration>(Seconds(seconds)), now, from, to, false};
}

double demo_speed_from_environment() {
  const char* value = std::getenv("TESSARY_DEMO_SPEED");
  if (!value) return 1.0;
  const std::string_view text(value);
  double speed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  // The whole value must be a number: "2x", an empty value, "0" and "inf" all give 1.
  if (error != std::errc{} || end != text.data() + text.size() || !(speed > 0) || !std::isfinite(speed)) return 1.0;
  return speed;
}

}  // namespace tessary::chrome::shell
