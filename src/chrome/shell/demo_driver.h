#pragma once
// Plays a demonstration script back in time: releases one step when its
// delay has passed, and while the simulated pointer glides over the text
// gives one pointer frame at a time and holds every step back until it has
// arrived.

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "chrome/shell/demo_script.h"
#include "core/clock.h"

namespace tessary::chrome::shell {

using DemoPoint = std::array<float, 2>;

struct PointerGlide {
  DemoDuration duration{};
  SteadyInstant started_at{};
  DemoPoint from{};
  DemoPoint to{};
  // The first frame was produced; the glide's time runs from it.
  bool started = false;
};

struct DemoDriver {
  DemoScript queue;
  // When the current step's delay began.
  SteadyInstant step_started{};
  std::optional<PointerGlide> glide;
  // Delays and glides are divided by this (a test plays the script faster);
  // what the script types does not depend on it.
  double speed = 1.0;
  // When set, how late each released step ran against its due instant is
  // appended here (for measuring how evenly the script plays).
  std::vector<SteadyInstant::duration>* lateness = nullptr;
};

namespace demo_tick {
struct Step {
  DemoStep step;
  // When it was due; it ran at the tick's instant.
  SteadyInstant due;
};
struct PointerAt {
  DemoPoint at;
};
struct PointerArrived {
  DemoPoint at;
};
struct Waiting {};
struct Done {};
}  // namespace demo_tick

using DemoTick = std::variant<demo_tick::Step, demo_tick::PointerAt, demo_tick::PointerArrived,
                              demo_tick::Waiting, demo_tick::Done>;

DemoDriver make_demo_driver(DemoScript script, SteadyInstant now, double speed = 1.0);

// One step of the driver at `now`.
DemoTick demo_tick_at(DemoDriver& driver, SteadyInstant now);
// When the driver next has work: now during a glide, none once the script
// has run out.
std::optional<SteadyInstant> demo_next_deadline(const DemoDriver& driver, SteadyInstant now);
// Starts a glide from one point to another, a quarter of a thousand px a
// second, taking between 0.15 s and 0.7 s.
void demo_pointer_move_duration(DemoDriver& driver, SteadyInstant now, DemoPoint from, DemoPoint to);

// The speed factor the environment asks for (TESSARY_DEMO_SPEED), 1 when
// absent or not a positive number.
double demo_speed_from_environment();

}  // namespace tessary::chrome::shell
